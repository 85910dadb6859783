#include "bridge/EntryMessages.h"

#include "launcher/LauncherMain.h"
#include "platform/engine/SceneObject.h"

namespace bridge {

void SendToEntry(const char* message, const std::string& text) {
  if (engine::SceneObject* entry = Launcher::LauncherMain::s_MainBhvObj.Get()) entry->SendMessage(message, text);
}

}  // namespace bridge
