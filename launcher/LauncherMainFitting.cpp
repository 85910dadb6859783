// LauncherMain: camera fitting, the one frame of the full-screen camera and
// the window helpers that the game code may call.
#include <any>

#include "launcher/LauncherMain.h"
#include "launcher/PlatformUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Values.h"

namespace Launcher {

void LauncherMain::AutoFitMobileScreenResolution() {
  PlatformUtil::AutoFitMobileScreenResolution();
  StartRoutine(FullCameraOneFrame());
}

engine::Routine LauncherMain::FullCameraOneFrame() {
  engine::Ref<engine::SceneObject> camera = m_FullCarema;
  if (!camera) co_return;
  camera->Activate(true);
  co_await engine::NextFrame{};
  if (camera) camera->Activate(false);
}

void LauncherMain::FixScreenResolution(const std::any& vo) {
  const auto* size = std::any_cast<engine::Vector3>(&vo);
  if (!size) {
    engine::LogError("FixScreenResolution: a vector of three numbers expected");
    return;
  }
  engine::Log("FixScreenResolution Set " + engine::FormatNumber(size->x) + " X " +
              engine::FormatNumber(size->y) + " " + engine::FormatNumber(size->z));
  if (engine::Application::InEditor()) return;
  m_WinAutoSetWinSize = false;
  PlatformUtil::FixScreenResolution(vo);
  DelayCall(2.0f, [this] { m_WinAutoSetWinSize = true; });
}

void LauncherMain::FlashWindowEx() {
  if (!engine::Application::InEditor()) PlatformUtil::FlashWindowEx();
}

}  // namespace Launcher
