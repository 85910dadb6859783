/*
 * Turns the facts collected in a RunReport into one verdict, an exit code for that verdict and a
 * one-line summary. GetVerdict is the root: Summary and the report's ExitCode both go through it,
 * so the words and the code agree. It tests the facts in a fixed order and the first match wins.
 * Summary then opens with the verdict's words and appends clauses for the facts that apply.
 * Nothing is stored, so each call judges the fields as they stand.
 */
#include "player/RunReport.h"

#include <cstdio>

#include "launcher/LauncherMain.h"

namespace player {
namespace {

// Caps the names listed for mismatching and for damaged files alike: seven files give five names
// and then ", ...", while exactly five give no dots.
constexpr std::size_t kMismatchesNamed = 5;

std::string VerdictWords(const RunReport& r, Verdict verdict) {
  switch (verdict) {
    case Verdict::UpToDate: return "up to date";
    case Verdict::Updated: return "updated";
    case Verdict::Repaired: return "repaired";
    case Verdict::UpdateSkipped: return "update skipped after " + std::to_string(r.failedChecks) + " failed checks";
    case Verdict::StoreUpdateForced: return "store update forced";
    case Verdict::TimedOut: return "timed out in state " + r.state;
    case Verdict::StoreMismatch: return "store does not match the server's manifest";
    case Verdict::EntryNotAttached: return "game entry not attached";
    case Verdict::Quit: return "quit in state " + r.state;
    case Verdict::CheckSkipped: return "update check skipped by SKIP_UPDATA";
    case Verdict::NoLauncher: return "ran";
  }
  return "unknown";
}

// What decided the check: the version file, or the server's manifest (with or without a download).
std::string CheckWords(CheckResult check) {
  switch (check) {
    case CheckResult::UpToDateByVersionFile: return "store current by the version file";
    case CheckResult::UpToDateByManifest: return "nothing to download by the server's manifest";
    case CheckResult::Updated: return "updated";
    default: return "";
  }
}

// The mismatch entries already carry their reason, so one bad file of eight reads "1 of 8 files of
// the server's manifest do not match the store: a.cfg (missing)".
std::string StoreWords(const StoreCheck& store) {
  if (store.Matches()) return "the store matches the server's manifest (" + std::to_string(store.entries) + " files)";
  std::string text = std::to_string(store.mismatches.size()) + " of " + std::to_string(store.entries) +
                     " files of the server's manifest do not match the store: ";
  for (std::size_t i = 0; i < store.mismatches.size() && i < kMismatchesNamed; ++i) {
    // The parentheses are needed because + binds tighter than ?:.
    text += (i > 0 ? ", " : "") + store.mismatches[i];
  }
  if (store.mismatches.size() > kMismatchesNamed) text += ", ...";
  return text;
}

// The store files found damaged, and whether this run fetched them again.
std::string DamageWords(const RunReport& r) {
  const std::size_t count = r.damaged.size();
  std::string text = std::to_string(count) + (count == 1 ? " store file" : " store files") + " found damaged";
  // With 3 damaged and 1 repaired the text says "2 marked for download at the next start". The
  // subtraction is unsigned, so repaired must not exceed the number of damaged files.
  if (r.repaired == count) {
    text += " and fetched again: ";
  } else {
    text += ", " + std::to_string(count - r.repaired) + " marked for download at the next start: ";
  }
  for (std::size_t i = 0; i < count && i < kMismatchesNamed; ++i) text += (i > 0 ? ", " : "") + r.damaged[i];
  if (count > kMismatchesNamed) text += ", ...";
  return text;
}

// "; 2 errors logged", or nothing when none was.
std::string ErrorWords(int errors) {
  if (errors <= 0) return "";
  return "; " + std::to_string(errors) + (errors == 1 ? " error" : " errors") + " logged";
}

}  // namespace

std::string_view ToString(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Quit: return "quit";
    case RunOutcome::Finished: return "finished";
    case RunOutcome::TimedOut: return "timed out";
    case RunOutcome::StoreUpdateForced: return "store update forced";
  }
  return "quit";
}

// Codes 1 and 2 are not given to any verdict, since main returns them for a player failure and a
// usage error.
int ExitCode(Verdict verdict) {
  switch (verdict) {
    case Verdict::UpToDate:
    case Verdict::Updated:
    case Verdict::Repaired:
    case Verdict::NoLauncher: return 0;
    case Verdict::UpdateSkipped: return 3;
    case Verdict::StoreUpdateForced: return 4;
    case Verdict::TimedOut: return 5;
    case Verdict::StoreMismatch: return 6;
    case Verdict::EntryNotAttached: return 7;
    case Verdict::Quit: return 8;
    case Verdict::CheckSkipped: return 9;
  }
  return 1;
}

Verdict RunReport::GetVerdict() const {
  if (!launcherSeen) return Verdict::NoLauncher;
  // A quit after the hand-over started does not count as one here; such a run is judged by its
  // check and store below.
  if (outcome == RunOutcome::Quit && !handOverStarted) return Verdict::Quit;
  // Must precede the hand-over test, or a forced store update without a hand-over would be
  // reported as timed out.
  if (storeUpdateForced) return Verdict::StoreUpdateForced;
  if (!handOverStarted) return Verdict::TimedOut;
  // Both skips are decided before the store is looked at, so a store that differs after a skipped
  // update keeps the skip verdict, and Summary still names the files.
  if (check == CheckResult::SkippedAfterFailures) return Verdict::UpdateSkipped;
  if (check == CheckResult::SkippedBySwitch) return Verdict::CheckSkipped;
  // An unchecked store passes this test. A mismatch outranks a missing entry component: with both,
  // the exit code is 6, not 7.
  if (store && !store->Matches()) return Verdict::StoreMismatch;
  if (!entryAttached) return Verdict::EntryNotAttached;
  // Damaged files: repaired only when each was fetched again and the store then matched.
  if (!damaged.empty()) return repaired == damaged.size() && store ? Verdict::Repaired : Verdict::StoreMismatch;
  return check == CheckResult::Updated ? Verdict::Updated : Verdict::UpToDate;
}

std::string RunReport::Summary() const {
  const Verdict verdict = GetVerdict();
  char time[32];
  // Two decimals, so 0.4213 seconds prints as "0.42"; snprintf cuts off what would not fit the
  // buffer.
  std::snprintf(time, sizeof time, "%.2f", seconds);
  if (verdict == Verdict::NoLauncher) {
    // An app without a launcher has no update to judge: say how long it ran.
    std::string text = std::string("ran ") + time + " s" + (outcome == RunOutcome::Quit ? ", then quit" : "") +
                       "; the scene has no launcher";
    text += ErrorWords(errors);
    return text;
  }
  std::string text = VerdictWords(*this, verdict) + ": " + std::to_string(files) + " files, " +
                     std::to_string(bytes) + " bytes verified in " + time + " s (state " + state + ")";
  // The up-to-date verdict covers two kinds of check, so the clause tells which one decided;
  // "updated" needs no such clause.
  if (verdict == Verdict::UpToDate) text += "; " + CheckWords(check);
  if (verdict == Verdict::StoreMismatch || verdict == Verdict::EntryNotAttached) {
    text += "; the check: " + CheckWords(check);
  }
  if (verdict == Verdict::StoreUpdateForced) {
    text += "; the server's launcher version " + std::to_string(serverLauncherVersion) + " is above the shell's " +
            std::to_string(Launcher::LauncherMain::S_LAUNCHER_VER);
  }
  // The quit verdict alone does not tell the updater's start from other quits; the state does.
  if (verdict == Verdict::Quit && state == "Exit") text += "; the desktop updater was started";
  if ((verdict == Verdict::UpdateSkipped || verdict == Verdict::TimedOut) && !lastError.empty()) {
    text += "; last error: " + lastError;
  }
  if (!damaged.empty()) text += "; " + DamageWords(*this);
  if (store) text += "; " + StoreWords(*store);
  if (handOverStarted) text += entryAttached ? "; game entry attached" : "; game entry not attached";
  text += ErrorWords(errors);
  return text;
}

}  // namespace player
