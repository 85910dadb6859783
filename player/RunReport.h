// RunReport: what one run of the player did, and its verdict — the words of
// the summary line that a release engineer reads in CI, and the exit code.
//
//   verdict             exit code
//   up to date          0   the version file or the server's manifest showed the store current
//   updated             0   the download phase ended; the store matches the server's manifest
//   repaired            0   store files found damaged were fetched again; the store matches the server's manifest
//   player failure      1   (main: the app folder cannot be used, ...)
//   usage error         2   (main)
//   update skipped      3   the check gave up after its retries and the game started on what it had
//   store update forced 4   the server's launcher version is above the shell's
//   timed out           5   the clock limit came before the hand-over, in a named state
//   store mismatch      6   a file of the server's manifest is missing from the store or differs, or a
//                           store file found damaged was not fetched again in this run
//   entry not attached  7   the hand-over ran, but the game module's entry component was not attached
//   quit                8   the app quit before the hand-over (the desktop updater start, the quit dialog)
//   check skipped       9   the scene's SKIP_UPDATA skipped the check
//   no launcher         0   the scene holds no launcher: there was no update to judge
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/StoreCheck.h"

namespace player {

// Why the player's loop ended.
enum class RunOutcome { Quit, Finished, TimedOut, StoreUpdateForced };

std::string_view ToString(RunOutcome outcome);

// How the check that led to the hand-over ended.
enum class CheckResult {
  None,                   // no hand-over yet
  UpToDateByVersionFile,  // the version file showed the store current
  UpToDateByManifest,     // the server's manifest showed nothing to download
  Updated,                // the download phase ended
  SkippedAfterFailures,   // the retries ran out and the update was skipped
  SkippedBySwitch,        // SKIP_UPDATA was set
};

enum class Verdict {
  UpToDate,
  Updated,
  Repaired,
  UpdateSkipped,
  StoreUpdateForced,
  TimedOut,
  StoreMismatch,
  EntryNotAttached,
  Quit,
  CheckSkipped,
  NoLauncher,
};

// 0 for UpToDate, Updated, Repaired and NoLauncher; every other verdict has a code of its own (above).
int ExitCode(Verdict verdict);

struct RunReport {
  RunOutcome outcome = RunOutcome::TimedOut;
  std::string state;              // the launcher's state at the end
  int files = 0;                  // distinct files verified in this run
  std::int64_t bytes = 0;         // their sizes, each file once
  double seconds = 0;             // clock time of the run
  bool launcherSeen = false;      // a launcher was in the scene after some frame
  bool versionShortcut = false;   // the version file said the store is current
  bool handOverStarted = false;   // the launcher reached ReflectionDll
  CheckResult check = CheckResult::None;  // at the last hand-over
  int failedChecks = 0;           // failed checks in a row when the update was skipped
  std::string lastError;          // the last error line logged before the skip (or so far)
  bool storeUpdateForced = false;
  std::int32_t serverLauncherVersion = 0;  // the server's, when it forced the store update
  bool entryAttached = false;     // the game module's entry component was attached
  std::optional<StoreCheck> store;  // the store against the server's manifest, checked at the end of a run
  int errors = 0;                 // error and exception lines logged
  std::vector<std::string> damaged;  // store files found damaged (listed as verified, missing or other) in this run
  std::size_t repaired = 0;       // how many of them were verified again afterwards

  Verdict GetVerdict() const;
  int ExitCode() const { return player::ExitCode(GetVerdict()); }
  // e.g. "updated: 8 files, 3154321 bytes verified in 0.42 s (state Finished);
  // the store matches the server's manifest (8 files); game entry attached".
  std::string Summary() const;
};

}  // namespace player
