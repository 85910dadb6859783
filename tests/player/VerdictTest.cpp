// The run's verdict, as CI reads it: launches of the sample app through the
// player on the virtual clock against the sample release on a loopback CDN,
// each with its summary line and exit code.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "launcher/FileMgr.h"
#include "tests/player/CheckRun.h"
#include "tools/Release.h"

namespace {

using check_run::CheckRun;
using check_run::kEmptyManifest;
using check_run::SampleSite;
using Launcher::LoadState;
using player::Verdict;
using testing_support::Fault;
namespace fs = std::filesystem;

constexpr int kAllFiles = -1;  // every file of the release, each once
constexpr int kSomeFiles = -2;  // not checked

const std::string kLargeFile = "/AssetsBundles/android/music.bank";

// A first launch that downloads the whole release.
void InstallRelease(SampleSite& s) {
  CheckRun first(s, engine::Platform::Android, CheckRun::UntilFinished(60));
  first.GetPlayer().Run();
  ASSERT_EQ(first.GetPlayer().Report().GetVerdict(), Verdict::Updated) << first.logs.Dump();
}

// Replaces the release's manifest and version file: `launcherVer` as the
// server's launcher version; `versionFile` false leaves the version file
// without it, so that the version file cannot show the store current.
void Republish(SampleSite& s, std::int32_t launcherVer, bool versionFile) {
  const fs::path folder = examples::ReleaseFolder(s.CdnRoot());
  fs::remove(folder / "files.ini");
  fs::remove(folder / "gameversion.ini");  // not a file of the release
  testing_support::WriteFile(folder / "files.ini", release::ServerManifest(folder, 1, launcherVer));
  testing_support::WriteFile(folder / "gameversion.ini",
                             versionFile ? "{\"VerNum\": 1, \"LauncherVerNum\": " + std::to_string(launcherVer) + "}"
                                         : "{\"VerNum\": 1}");
}

std::string ClosedPortUrl() {
  testing_support::TempDir nothing;
  return testing_support::LoopbackCdn(nothing.Path()).BaseUrl() + "/qh.json";
}

void StepUntilLogged(CheckRun& run, const std::string& line, int times) {
  ASSERT_TRUE(run.StepUntil([&] { return run.logs.Count(line) >= times; }, 120)) << line << "\n" << run.logs.Dump();
}

struct VerdictRow {
  const char* name;
  void (*arrange)(SampleSite&);          // before the launch
  void (*during)(CheckRun&, SampleSite&);  // frames stepped by hand before Run() goes on; may be null
  double maxSeconds;
  Verdict verdict;
  int exitCode;
  int files;            // distinct files verified, or kAllFiles
  std::string words;    // the summary line begins with them
  std::string detail;   // and holds this
};

void PrintTo(const VerdictRow& row, std::ostream* os) { *os << row.name; }

const VerdictRow kRows[] = {
    {"FreshInstall", nullptr, nullptr, 60, Verdict::Updated, 0, kAllFiles, "updated: 8 files, ",
     "; the store matches the server's manifest (8 files); game entry attached"},
    {"CurrentByTheVersionFile", InstallRelease, nullptr, 60, Verdict::UpToDate, 0, 0,
     "up to date: 0 files, 0 bytes verified",
     "(state Finished); store current by the version file; game entry attached"},
    {"CurrentByTheServersManifest", [](SampleSite& s) {
       InstallRelease(s);
       Republish(s, 3000, false);
     }, nullptr, 60,
     Verdict::UpToDate, 0, 0, "up to date: 0 files, 0 bytes verified",
     "; nothing to download by the server's manifest; the store matches the server's manifest (8 files); "
     "game entry attached"},
    {"AFileServedWrongFiveTimesThenRight",
     [](SampleSite& s) { s.cdn.SetFault("/AssetsBundles/android/readme.txt", Fault::Serve("not the readme")); },
     [](CheckRun& run, SampleSite& s) {
       StepUntilLogged(run, "<<<<>>>> Loaded File Fail Sign Error /readme.txt", 5);
       s.cdn.ClearFaults();
     },
     120, Verdict::Updated, 0, kAllFiles, "updated: 8 files, ", "; the store matches the server's manifest (8 files)"},
    {"CdnUnreachableUntilTheSkip",
     [](SampleSite& s) { s.WritePackage(SampleSite::LauncherConfig(ClosedPortUrl(), ClosedPortUrl()), kEmptyManifest); },
     nullptr, 120, Verdict::UpdateSkipped, 3, 0, "update skipped after 12 failed checks: 0 files, 0 bytes verified",
     "; last error: Read Config33 [加载 资源服务器中qh.json 失败!] Error:"},
    // A server manifest that fails at every retry is a skipped update, as a
    // configuration that fails is: the game starts on what the store holds.
    {"ManifestHttpErrorUntilTheSkip", [](SampleSite& s) { s.cdn.SetFault(check_run::kManifestPath, Fault::Http(500)); },
     nullptr, 120, Verdict::UpdateSkipped, 3, 0, "update skipped after 12 failed checks: 0 files, 0 bytes verified",
     "; last error: LoadServerFilesIniError 22 [加载资源服务器/files.ini 失败!]"},
    {"ManifestGarbageUntilTheSkip",
     [](SampleSite& s) { s.cdn.SetFault(check_run::kManifestPath, Fault::Serve("{'Files': [garbage")); }, nullptr,
     120, Verdict::UpdateSkipped, 3, 0, "update skipped after 12 failed checks: 0 files, 0 bytes verified",
     "; last error: LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.]"},
    {"ManifestOfRandomBytesUntilTheSkip",
     [](SampleSite& s) {
       std::string noise(4 << 20, '\0');
       unsigned state = 19;
       for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
       s.cdn.SetFault(check_run::kManifestPath, Fault::Serve(noise));
     },
     nullptr, 120, Verdict::UpdateSkipped, 3, 0, "update skipped after 12 failed checks: 0 files, 0 bytes verified",
     "; last error: LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.]"},
    {"ManifestNamingAFileOutsideTheStoreUntilTheSkip",
     [](SampleSite& s) {
       std::string manifest = testing_support::ReadFile(examples::ReleaseFolder(s.CdnRoot()) / "files.ini");
       manifest.replace(manifest.find("readme.txt"), 10, "../readme.txt");
       s.cdn.SetFault(check_run::kManifestPath, Fault::Serve(manifest));
     },
     nullptr, 120, Verdict::UpdateSkipped, 3, 0, "update skipped after 12 failed checks: 0 files, 0 bytes verified",
     "; last error: LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.] Exception:"},
    // A remote configuration naming the CDN by a local address: nothing is read from the disk.
    {"ACdnOfLocalFilesUntilTheSkip",
     [](SampleSite& s) {
       const std::string local = "file://" + s.CdnRoot().string() + "/";
       testing_support::WriteFile(s.CdnRoot() / "qh.json",
                                  "{\"cdn\": \"" + local + "\", \"cdnIp\": \"" + local + "\", \"and\": \"\"}");
     },
     nullptr, 120, Verdict::UpdateSkipped, 3, 0, "update skipped after 12 failed checks: 0 files, 0 bytes verified",
     "/AssetsBundles/android/files.ini] not an http or https address"},
    {"ServerLauncherVersionAboveTheShells", [](SampleSite& s) { Republish(s, 3001, true); }, nullptr, 60,
     Verdict::StoreUpdateForced, 4, 0, "store update forced: 0 files, 0 bytes verified in ",
     "(state Idle); the server's launcher version 3001 is above the shell's 3000"},
    {"CutBySeconds", [](SampleSite& s) { s.cdn.SetFault(kLargeFile, Fault::Stalled()); }, nullptr, 5,
     Verdict::TimedOut, 5, kSomeFiles, "timed out in state InLoading: ", " in 5.00 s (state InLoading)"},
    {"AFileRemovedBehindTheLaunchersBack", nullptr,
     [](CheckRun& run, SampleSite& s) {
       StepUntilLogged(run, "Loaded File /readme.txt", 1);
       fs::remove(s.Store() / "readme.txt");
     },
     60, Verdict::StoreMismatch, 6, kAllFiles, "store does not match the server's manifest: 8 files, ",
     "; the check: updated; 1 of 8 files of the server's manifest do not match the store: readme.txt (missing)"},
    {"AGameModuleThatDoesNotLoad",
     [](SampleSite& s) { examples::WriteSampleCdn(s.CdnRoot(), s.cdn.BaseUrl(), 1, {{"GameDll.dll.bytes", "junk"}}); },
     nullptr, 60, Verdict::EntryNotAttached, 7, kAllFiles, "game entry not attached: 8 files, ",
     "; the check: updated; the store matches the server's manifest (8 files); game entry not attached"},
    {"TheDesktopUpdaterStarted",
     [](SampleSite& s) {
       fs::create_directories(s.CdnRoot() / "LauncherUpdate");
       fs::copy(examples::ReleaseFolder(s.CdnRoot()), s.CdnRoot() / "LauncherUpdate" / "android",
                fs::copy_options::recursive);
     },
     [](CheckRun& run, SampleSite&) {
       // The game code's desktop flow: the updater's own files first.
       ASSERT_TRUE(run.StepUntilState(LoadState::CheckGameVersion, 30)) << run.logs.Dump();
       run.Launcher().SetState(LoadState::CheckLauncherUpdateVersion);
     },
     60, Verdict::Quit, 8, kAllFiles, "quit in state Exit: 8 files, ", "; the desktop updater was started"},
    {"CheckSkippedByTheScene",
     [](SampleSite& s) {
       std::string scene = testing_support::ReadFile(s.AppFolder() / "scene.json");
       scene.replace(scene.find("\"SKIP_UPDATA\": false"), 20, "\"SKIP_UPDATA\": true");
       testing_support::WriteFile(s.AppFolder() / "scene.json", scene);
     },
     nullptr, 60, Verdict::CheckSkipped, 9, 0, "update check skipped by SKIP_UPDATA: 0 files, 0 bytes verified",
     "; game entry not attached"},
};

class VerdictTest : public ::testing::TestWithParam<VerdictRow> {
 protected:
  void SetUp() override { engine::Application::SetSpawnProcesses(false); }
  void TearDown() override { engine::Application::SetSpawnProcesses(true); }

  // The release's files in the store's terms: their count and bytes.
  std::pair<int, std::int64_t> Release() const {
    std::int64_t bytes = 0;
    for (const std::string& name : site_.ReleaseFiles()) {
      bytes += static_cast<std::int64_t>(fs::file_size(examples::ReleaseFolder(site_.CdnRoot()) / name));
    }
    return {static_cast<int>(site_.ReleaseFiles().size()), bytes};
  }

  SampleSite site_;
};

TEST_P(VerdictTest, SaysTheOutcomeInWordsWithItsOwnExitCode) {
  const VerdictRow& row = GetParam();
  if (row.arrange) row.arrange(site_);
  ASSERT_FALSE(HasFatalFailure());
  CheckRun run(site_, engine::Platform::Android, CheckRun::UntilFinished(row.maxSeconds));
  if (row.during) row.during(run, site_);
  ASSERT_FALSE(HasFatalFailure());
  run.GetPlayer().Run();
  const player::RunReport report = run.GetPlayer().Report();
  const std::string summary = report.Summary();
  EXPECT_EQ(report.GetVerdict(), row.verdict) << summary << "\n" << run.logs.Dump();
  EXPECT_EQ(report.ExitCode(), row.exitCode) << summary;
  EXPECT_TRUE(summary.starts_with(row.words)) << summary;
  EXPECT_NE(summary.find(row.detail), std::string::npos) << summary;
  const auto [files, bytes] = Release();
  if (row.files == kAllFiles) {
    EXPECT_EQ(report.files, files) << summary;
    EXPECT_EQ(report.bytes, bytes) << summary;
    EXPECT_NE(summary.find(std::to_string(files) + " files, " + std::to_string(bytes) + " bytes verified"),
              std::string::npos)
        << summary;
  } else if (row.files != kSomeFiles) {
    EXPECT_EQ(report.files, row.files) << summary;
  }
  site_.cdn.Release();
}

INSTANTIATE_TEST_SUITE_P(Runs, VerdictTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<VerdictRow>& row) { return row.param.name; });

}  // namespace
