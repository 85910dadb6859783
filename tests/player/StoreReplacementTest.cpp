// A packaged manifest newer than the local one empties the local store
// before the check goes on: nothing outside "SaveData" folders survives, and
// they always do. Run through the player against the sample release.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/player/CheckRun.h"

namespace {

using check_run::CheckRun;
using check_run::SampleSite;
using Launcher::LoadState;
namespace fs = std::filesystem;

// What the player's earlier runs and the game left in the store.
const std::vector<std::string> kOldFiles = {"old.bank", "sub/deep/file.txt", "savedata/lower-case.txt"};
const std::vector<std::string> kSaveDataFiles = {"SaveData/record", "SaveData/slots/2", "OldSaveData/copy"};
const std::vector<std::string> kNestedSaveData = {"profile/SaveData/slot1"};

struct ReplacementRow {
  const char* name;
  int packagedVerNum;  // the local manifest holds 1
  bool nested;         // the store also holds a "SaveData" folder inside another folder
  bool replaced;       // the store is emptied
};

void PrintTo(const ReplacementRow& row, std::ostream* os) { *os << row.name; }

// Every regular file under `folder`, relative to it.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).generic_string();
    if (name == "files.ini.updating") continue;  // the update's marker, gone once its sync is done
    if (entry.is_regular_file()) files.insert(name);
  }
  return files;
}

class StoreReplacementTest : public ::testing::TestWithParam<ReplacementRow> {};

TEST_P(StoreReplacementTest, SparesOnlySaveData) {
  const ReplacementRow& row = GetParam();
  SampleSite site;
  examples::WriteSampleCdn(site.CdnRoot(), site.cdn.BaseUrl(), 6);
  site.WritePackage(SampleSite::LauncherConfig(site.ConfigUrl(), site.ConfigUrl()),
                    "{'Size':0,'Files':[],'VerNum':" + std::to_string(row.packagedVerNum) + "}");
  site.WriteStoreFile("files.ini", "{'Size':0,'Files':[],'VerNum':1}");
  std::vector<std::string> spared = kSaveDataFiles;
  if (row.nested) spared.insert(spared.end(), kNestedSaveData.begin(), kNestedSaveData.end());
  spared.push_back("profile/cache.bin");  // beside a nested "SaveData": not spared
  for (const std::string& file : kOldFiles) site.WriteStoreFile(file, "old " + file);
  for (const std::string& file : spared) site.WriteStoreFile(file, "kept " + file);
  spared.pop_back();

  CheckRun run(site);
  ASSERT_TRUE(run.StepUntilState(LoadState::Finished, 30)) << Launcher::ToString(run.State()) << "\n"
                                                           << run.logs.Dump();
  EXPECT_EQ(run.logs.CountOfType(engine::LogType::Exception), 0) << run.logs.Dump();
  EXPECT_EQ(run.logs.Count("使用包内files.ini 代替local进行对比"), row.replaced ? 1 : 0);

  // Then the release was downloaded whole into what was left.
  std::set<std::string> expected = site.ReleaseFiles();
  expected.insert("files.ini");
  expected.insert("kq_demo.log");  // the sample scene's diagnostic log
  for (const std::string& file : spared) expected.insert(file);
  if (!row.replaced) {
    expected.insert(kOldFiles.begin(), kOldFiles.end());
    expected.insert("profile/cache.bin");
  }
  EXPECT_EQ(FilesUnder(site.Store()), expected) << run.logs.Dump();
  for (const std::string& file : spared) EXPECT_EQ(testing_support::ReadFile(site.Store() / file), "kept " + file);
}

INSTANTIATE_TEST_SUITE_P(Replacements, StoreReplacementTest,
                         ::testing::Values(ReplacementRow{"HigherPackagedVersion", 5, false, true},
                                           ReplacementRow{"HigherPackagedVersionWithNestedSaveData", 5, true, true},
                                           ReplacementRow{"EqualPackagedVersion", 1, true, false}),
                         [](const ::testing::TestParamInfo<ReplacementRow>& row) { return row.param.name; });

}  // namespace
