#include "launcher/LoadState.h"

namespace Launcher {

std::string ToString(LoadState state) {
  switch (state) {
    case LoadState::Idle: return "Idle";
    case LoadState::CheckLauncherUpdateVersion: return "CheckLauncherUpdateVersion";
    case LoadState::CheckLauncherSelfVersion: return "CheckLauncherSelfVersion";
    case LoadState::CheckGameVersion: return "CheckGameVersion";
    case LoadState::LoadFiles: return "LoadFiles";
    case LoadState::LoadPatchOK: return "LoadPatchOK";
    case LoadState::InLoading: return "InLoading";
    case LoadState::ReflectionDll: return "ReflectionDll";
    case LoadState::RefreshBgCamera: return "RefreshBgCamera";
    case LoadState::RefreshLauncherUi: return "RefreshLauncherUi";
    case LoadState::StartLauncherUpdate: return "StartLauncherUpdate";
    case LoadState::Finished: return "Finished";
    case LoadState::Exit: return "Exit";
    case LoadState::WaitingDownLoadThread: return "WaitingDownLoadThread";
    case LoadState::Error: return "Error";
    case LoadState::LoadConfigError: return "LoadConfigError";
    case LoadState::LoadServerFilesIniError: return "LoadServerFilesIniError";
    case LoadState::LoadPatchError: return "LoadPatchError";
  }
  return std::to_string(static_cast<std::int32_t>(state));
}

bool StepDueNextFrame(LoadState state) {
  switch (state) {
    case LoadState::CheckLauncherUpdateVersion:
    case LoadState::CheckLauncherSelfVersion:
    case LoadState::CheckGameVersion:
    case LoadState::LoadFiles:
    case LoadState::LoadPatchOK:
    case LoadState::ReflectionDll:
    case LoadState::RefreshBgCamera:
    case LoadState::RefreshLauncherUi: return true;
    case LoadState::Idle:
    case LoadState::InLoading:
    case LoadState::StartLauncherUpdate:
    case LoadState::Finished:
    case LoadState::Exit:
    case LoadState::WaitingDownLoadThread:
    case LoadState::Error:
    case LoadState::LoadConfigError:
    case LoadState::LoadServerFilesIniError:
    case LoadState::LoadPatchError: return false;
  }
  return false;  // a value that names no state
}

}  // namespace Launcher
