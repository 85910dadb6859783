// A damaged store repairs itself: after the sample release was installed,
// store files that the local manifest lists as verified are emptied,
// truncated, replaced or removed, and one launch through the player against
// the loopback CDN brings the store back to the release, says so in its
// summary line and hands over to the files it fetched again. Files the
// launcher loads are found at every start; the game's other assets only
// after an update that did not end (its marker beside the manifest).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "tests/player/CheckRun.h"

namespace {

using check_run::CheckRun;
using check_run::SampleSite;
using Launcher::FileMgr;
using player::Verdict;
namespace fs = std::filesystem;

constexpr const char* kMarker = "files.ini.updating";

void InstallRelease(SampleSite& s) {
  CheckRun first(s, engine::Platform::Android, CheckRun::UntilFinished(60));
  first.GetPlayer().Run();
  ASSERT_EQ(first.GetPlayer().Report().GetVerdict(), Verdict::Updated) << first.logs.Dump();
}

// What a power cut can leave of a file written shortly before it.
void Empty(SampleSite& s, const std::string& name) { s.WriteStoreFile(name, ""); }
void Truncate(SampleSite& s, const std::string& name) {
  const std::string bytes = testing_support::ReadFile(s.Store() / name);
  s.WriteStoreFile(name, bytes.substr(0, bytes.size() / 2));
}
// Same size, other bytes.
void Replace(SampleSite& s, const std::string& name) {
  std::string bytes = testing_support::ReadFile(s.Store() / name);
  for (char& c : bytes) c = static_cast<char>(c ^ 0x5a);
  s.WriteStoreFile(name, bytes);
}
void Remove(SampleSite& s, const std::string& name) { fs::remove(s.Store() / name); }
void LinkElsewhere(SampleSite& s, const std::string& name) {
  const fs::path elsewhere = s.temp.Path() / "elsewhere";
  testing_support::WriteFile(elsewhere, testing_support::ReadFile(s.Store() / name));
  fs::remove(s.Store() / name);
  fs::create_symlink(elsewhere, s.Store() / name);
}
void InterruptedUpdate(SampleSite& s) { s.WriteStoreFile(kMarker, "an update of this store is under way\n"); }

struct Damage {
  void (*apply)(SampleSite&, const std::string&);
  std::string file;
};

struct RepairRow {
  const char* name;
  std::vector<Damage> damage;
  bool marker;                     // an update that did not end left its marker
  std::vector<std::string> found;  // the files the summary names as found damaged, in its order
};

void PrintTo(const RepairRow& row, std::ostream* os) { *os << row.name; }

const RepairRow kRows[] = {
    {"EmptiedScriptBundle", {{Empty, "luasrc.orbel"}}, false, {"luasrc.orbel"}},
    {"TruncatedGameModule", {{Truncate, "GameDll.dll.bytes"}}, false, {"GameDll.dll.bytes"}},
    {"ReplacedLoadingScreen", {{Replace, "launcherui.orbel"}}, false, {"launcherui.orbel"}},
    {"RemovedBackground", {{Remove, "bgloading.orbel"}}, false, {"bgloading.orbel"}},
    {"ALinkInPlaceOfTheGameModule", {{LinkElsewhere, "GameDll.dll.bytes"}}, false, {"GameDll.dll.bytes"}},
    {"SeveralLoadedFiles",
     {{Empty, "luasrc.orbel"}, {Truncate, "GameDll.dll.bytes"}, {Replace, "bgloading.orbel"}},
     false,
     {"GameDll.dll.bytes", "bgloading.orbel", "luasrc.orbel"}},
    {"AnAssetAfterAnInterruptedUpdate", {{Empty, "items.cfg"}}, true, {"items.cfg"}},
    {"AssetsAndTheScriptBundleAfterAnInterruptedUpdate",
     {{Empty, "items.cfg"}, {Truncate, "music.bank"}, {Replace, "strings zh.txt"}, {Empty, "luasrc.orbel"}},
     true,
     {"items.cfg", "luasrc.orbel", "music.bank", "strings zh.txt"}},
};

class StoreRepairTest : public ::testing::TestWithParam<RepairRow> {
 protected:
  // Every file of the release in the store with its MD5, and listed verified with it.
  void ExpectTheRelease(const std::string& log) const {
    FileMgr server, local;
    ASSERT_TRUE(server.InitWithString(testing_support::ReadFile(examples::ReleaseFolder(site_.CdnRoot()) / "files.ini")));
    ASSERT_TRUE(local.InitWithString(testing_support::ReadFile(site_.Store() / "files.ini")));
    for (const auto& entry : server.Entries()) {
      const std::string name = entry->Get("NM")->AsString();
      const std::string sign = entry->Get("SI")->AsString();
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(site_.Store() / name))) << name;
      EXPECT_EQ(FileMgr::GetMD5HashFromFile((site_.Store() / name).string()), sign) << name << "\n" << log;
      const auto listed = local.GetFile("/", name);
      ASSERT_TRUE(listed) << name;
      EXPECT_EQ(listed->Get("ST")->AsInt(), 0) << name;
      EXPECT_EQ(listed->Get("SI")->AsString(), sign) << name;
    }
  }

  SampleSite site_;
};

TEST_P(StoreRepairTest, OneStartFetchesTheDamagedFilesAgainAndHandsOverToThem) {
  const RepairRow& row = GetParam();
  InstallRelease(site_);
  ASSERT_FALSE(HasFatalFailure());
  for (const Damage& d : row.damage) d.apply(site_, d.file);
  if (row.marker) InterruptedUpdate(site_);

  {
    CheckRun run(site_, engine::Platform::Android, CheckRun::UntilFinished(60));
    run.GetPlayer().Run();
    const player::RunReport report = run.GetPlayer().Report();
    const std::string summary = report.Summary();
    const std::string log = summary + "\n" + run.logs.Dump();
    EXPECT_EQ(report.GetVerdict(), Verdict::Repaired) << log;
    EXPECT_EQ(report.ExitCode(), 0) << log;
    EXPECT_TRUE(summary.starts_with("repaired: " + std::to_string(row.found.size()) + " file")) << summary;
    std::string names;
    for (const std::string& name : row.found) names += (names.empty() ? "" : ", ") + name;
    const std::string count = std::to_string(row.found.size()) + (row.found.size() == 1 ? " store file" : " store files");
    EXPECT_NE(summary.find("; " + count + " found damaged and fetched again: " + names +
                           "; the store matches the server's manifest (8 files); game entry attached"),
              std::string::npos)
        << summary;
    // The version file did not decide, and the hand-over took the store's copies.
    EXPECT_FALSE(report.versionShortcut) << log;
    const std::string store = Launcher::LauncherMain::GetLocalFileHost() + site_.Store().string();
    EXPECT_TRUE(run.logs.Contains("Load Raw From Path  " + store + "/GameDll.dll.bytes")) << log;
    EXPECT_TRUE(run.logs.Contains("[LUA] LoadLuaInOneFileCoroutine() Load File ==== " + store + "/luasrc.orbel")) << log;
    ExpectTheRelease(log);
  }
  EXPECT_FALSE(fs::exists(site_.Store() / kMarker));  // gone once the launcher that synced the store has ended

  // The next start finds an unbroken store: the version file decides again.
  CheckRun next(site_, engine::Platform::Android, CheckRun::UntilFinished(60));
  next.GetPlayer().Run();
  EXPECT_EQ(next.GetPlayer().Report().GetVerdict(), Verdict::UpToDate) << next.GetPlayer().Report().Summary();
  EXPECT_TRUE(next.GetPlayer().Report().versionShortcut);
  EXPECT_TRUE(next.GetPlayer().Report().damaged.empty()) << next.logs.Dump();
  site_.cdn.Release();
}

INSTANTIATE_TEST_SUITE_P(Damages, StoreRepairTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RepairRow>& row) { return row.param.name; });

// Without the marker the manifest is trusted: an asset the launcher never
// loads is not looked at, and the version file decides as on any start.
TEST(StoreRepairWithoutMarkerTest, AnUnloadedAssetIsNotLookedAtAndTheVersionFileDecides) {
  SampleSite site;
  InstallRelease(site);
  ASSERT_FALSE(HasFatalFailure());
  Empty(site, "items.cfg");
  CheckRun run(site, engine::Platform::Android, CheckRun::UntilFinished(60));
  run.GetPlayer().Run();
  const player::RunReport report = run.GetPlayer().Report();
  EXPECT_EQ(report.GetVerdict(), Verdict::UpToDate) << report.Summary();
  EXPECT_TRUE(report.versionShortcut);
  EXPECT_TRUE(report.damaged.empty()) << report.Summary();
  EXPECT_EQ(testing_support::ReadFile(site.Store() / "items.cfg"), "");
  site.cdn.Release();
}

// An update that did not end but lost nothing: every verified entry is
// checked once, found right, and the marker goes, so the next start trusts
// the manifest again.
TEST(StoreRepairWithoutDamageTest, TheMarkerGoesOnceTheStoreIsFoundRight) {
  SampleSite site;
  InstallRelease(site);
  ASSERT_FALSE(HasFatalFailure());
  InterruptedUpdate(site);
  {
    CheckRun run(site, engine::Platform::Android, CheckRun::UntilFinished(60));
    run.GetPlayer().Run();
    const player::RunReport report = run.GetPlayer().Report();
    EXPECT_EQ(report.GetVerdict(), Verdict::UpToDate) << report.Summary() << "\n" << run.logs.Dump();
    EXPECT_TRUE(report.versionShortcut);
    EXPECT_EQ(run.logs.Count("8 files listed as verified checked, 0 found damaged"), 1) << run.logs.Dump();
  }
  EXPECT_FALSE(fs::exists(site.Store() / kMarker));
  site.cdn.Release();
}

// A loaded file found wrong after the check (here damaged once the hand-over
// began) is refused, marked for download, and the verdict says so; the next
// start fetches it again.
TEST(StoreRepairAfterTheHandOverTest, IsMarkedThenRepairedAtTheNextStart) {
  SampleSite site;
  InstallRelease(site);
  ASSERT_FALSE(HasFatalFailure());
  {
    CheckRun run(site, engine::Platform::Android, CheckRun::UntilFinished(60));
    ASSERT_TRUE(run.StepUntilState(Launcher::LoadState::Finished, 30)) << run.logs.Dump();
    Empty(site, "luasrc.orbel");
    run.GetPlayer().Run();
    const player::RunReport report = run.GetPlayer().Report();
    const std::string summary = report.Summary();
    EXPECT_EQ(report.GetVerdict(), Verdict::StoreMismatch) << summary << "\n" << run.logs.Dump();
    EXPECT_EQ(report.ExitCode(), 6);
    EXPECT_NE(summary.find("; 1 store file found damaged, 1 marked for download at the next start: luasrc.orbel"),
              std::string::npos)
        << summary;
    FileMgr local;
    ASSERT_TRUE(local.InitWithString(testing_support::ReadFile(site.Store() / "files.ini")));
    EXPECT_EQ(local.GetFile("/", "luasrc.orbel")->Get("ST")->AsInt(), 1);
  }
  CheckRun next(site, engine::Platform::Android, CheckRun::UntilFinished(60));
  next.GetPlayer().Run();
  const player::RunReport report = next.GetPlayer().Report();
  EXPECT_EQ(report.GetVerdict(), Verdict::Updated) << report.Summary() << "\n" << next.logs.Dump();
  EXPECT_EQ(report.files, 1) << report.Summary();
  EXPECT_FALSE(report.versionShortcut);
  EXPECT_EQ(FileMgr::GetMD5HashFromFile((site.Store() / "luasrc.orbel").string()),
            FileMgr::GetMD5HashFromFile((examples::ReleaseFolder(site.CdnRoot()) / "luasrc.orbel").string()));
  site.cdn.Release();
}

}  // namespace
