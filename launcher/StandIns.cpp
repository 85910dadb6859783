// Stand-ins for the launcher operations whose own file comes with the
// hand-over to the game module. Each keeps the contract the state machine
// relies on, and no more: the hand-over only logs.
#include "launcher/LauncherMain.h"
#include "platform/engine/Log.h"

namespace Launcher {

std::string LauncherMain::GetLocalFileHost() { return "file:///"; }

engine::Routine LauncherMain::loadDllScript() {
  engine::Log("LauncherMain: hand-over to the game module (not loaded in this build)");
  co_return;
}

}  // namespace Launcher
