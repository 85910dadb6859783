// LaunchWatch: follows one launch through the launcher's own log lines — its
// state changes ("state: A -> B"), the files it verified ("Loaded File ..."),
// the version-file shortcut, the store files found damaged, the failed
// checks in a row and the skip after their limit, and the hand-over's result — and through what it shows after
// each frame (the forced store update), for the run's report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"
#include "player/RunReport.h"
#include "player/StoreCheck.h"

namespace Launcher {
class LauncherMain;
}

namespace player {

class LaunchWatch {
 public:
  // One main-thread log line.
  void Note(const std::string& message, engine::LogType type);
  // The launcher after a frame.
  void NoteFrame(const Launcher::LauncherMain& launcher);
  // What the launch did so far; `outcome`, `state`, `seconds` and `store` are the caller's.
  RunReport Report() const;
  bool StoreUpdateForced() const { return report_.storeUpdateForced; }
  CheckResult Check() const { return report_.check; }
  const VerifiedFiles& Verified() const { return verified_; }

 private:
  void NoteState(std::string_view next);
  CheckResult HandOverCause() const;

  RunReport report_;
  VerifiedFiles verified_;  // store path → the file when it was verified, each file once
  std::map<std::string, bool> damaged_;  // store files found damaged → verified again since
  int failedInARow_ = 0;
  std::string lastError_;
  bool skipped_ = false;         // the retries ran out
  bool downloadEnded_ = false;   // this check's download phase ended
  bool shortcutTaken_ = false;   // this check took the version-file shortcut
};

}  // namespace player
