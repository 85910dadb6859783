// Patch errors that come again and again, on the virtual clock through the
// player: the first three restart at once, then each restart waits 1 s,
// doubling up to 60 s, so a store that cannot take a file or the manifest
// costs a few rounds a minute instead of a round every few frames. No
// exception leaves the frame step on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/player/CheckRun.h"

namespace {

using check_run::CheckRun;
using check_run::SampleSite;
namespace fs = std::filesystem;
using engine::LogType;

struct BackOffRow {
  const char* name;
  const char* blocked;      // made a folder in the store, where a file must go
  std::string errorLine;    // how the error line begins ("{store}" stands for the store)
  int configReads;          // rounds that read the configuration in the run
};

void PrintTo(const BackOffRow& row, std::ostream* os) { *os << row.name; }

// The wait before the restart that follows the n-th patch error in a row.
double WaitAfter(int n) { return n <= 3 ? 0 : std::min(60.0, static_cast<double>(1 << std::min(n - 4, 6))); }

class PatchErrorBackOffTest : public ::testing::TestWithParam<BackOffRow> {};

TEST_P(PatchErrorBackOffTest, RestartsAtOnceThreeTimesThenWaitsLongerUpToAMinute) {
  const BackOffRow& row = GetParam();
  SampleSite site;
  testing_support::WriteFile(site.Store() / row.blocked / "in the way", "x");
  CheckRun run(site);
  std::vector<double> errors;  // clock time of each patch error
  constexpr double kRunSeconds = 200;
  while (run.Now() < kRunSeconds) {
    run.Step();
    const int count = run.logs.Count("-> LoadPatchError");
    if (count > static_cast<int>(errors.size())) errors.push_back(run.Now());
  }
  ASSERT_GE(errors.size(), 10u) << run.logs.Dump();
  for (std::size_t i = 1; i < errors.size(); ++i) {
    const double wait = WaitAfter(static_cast<int>(i));
    SCOPED_TRACE("after patch error " + std::to_string(i));
    EXPECT_GE(errors[i] - errors[i - 1], wait);
    EXPECT_LT(errors[i] - errors[i - 1], wait + 1) << "a round takes less than a second";
  }
  EXPECT_LE(errors.size(), 12u) << "0+0+0+1+2+4+8+16+32+60+60 s: eleven or twelve errors in 200 s";
  std::string line = row.errorLine;
  if (const auto at = line.find("{store}"); at != std::string::npos) line.replace(at, 7, site.Store().string());
  EXPECT_EQ(run.ErrorLine().substr(0, line.size()), line);
  EXPECT_EQ(site.cdn.Requests("/qh.json"), row.configReads == 0 ? static_cast<int>(errors.size()) : row.configReads);
  EXPECT_EQ(run.logs.CountOfType(LogType::Exception), 0) << run.logs.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PatchErrorBackOffTest,
    ::testing::Values(
        // Every round reads the configuration again and fails to save the file.
        BackOffRow{"AFileThatCannotBeSaved", "readme.txt", "SaveFile Error : /readme.txt Exp=", 0},
        // The download ends in a failed write of the manifest, and so does every restart after it:
        // the check is not run again while verified files wait to be recorded.
        BackOffRow{"AManifestThatCannotBeWritten", "files.ini", "SaveFile Error : {store}/files.ini Exp=", 1}),
    [](const ::testing::TestParamInfo<BackOffRow>& row) { return row.param.name; });

}  // namespace
