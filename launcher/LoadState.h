// LoadState: the launcher's update states, their names, and which of them
// act at the next frame. Progress states 0 to 13; error states 101 to 103
// (Error, 100, is declared and never entered).
#pragma once

#include <cstdint>
#include <string>

namespace Launcher {

enum class LoadState : std::int32_t {
  Idle = 0,
  CheckLauncherUpdateVersion = 1,
  CheckLauncherSelfVersion = 2,
  CheckGameVersion = 3,
  LoadFiles = 4,
  LoadPatchOK = 5,
  InLoading = 6,
  ReflectionDll = 7,
  RefreshBgCamera = 8,
  RefreshLauncherUi = 9,
  StartLauncherUpdate = 10,
  Finished = 11,
  Exit = 12,
  WaitingDownLoadThread = 13,
  Error = 100,
  LoadConfigError = 101,
  LoadServerFilesIniError = 102,
  LoadPatchError = 103,
};

// The state's name as the state log line prints it; the number for a value
// that names no state.
std::string ToString(LoadState state);

// Whether the launcher's per-frame step acts at the next frame whatever the
// clock says: a check to start, the next file to take, the end of the
// download, the hand-over, a loading-screen load to start. The other states
// wait on a transfer, a worker, the clock (error retries, the watchdog's
// poll) or a button. Every state answers in one switch without a default,
// so the compiler asks for the answer of a new state.
bool StepDueNextFrame(LoadState state);

}  // namespace Launcher
