// The download and verification road, end to end: the player on the virtual
// clock runs the sample app against the sample release, served by the
// loopback CDN (with faults) and by nginx, in both download modes (the
// engine's download object, and resumable jobs on a worker thread).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "examples/SampleRelease.h"
#include "launcher/FileMgr.h"
#include "launcher/LoadState.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Log.h"
#include "platform/engine/Files.h"
#include "tests/launcher/DownloadRoad.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using Launcher::FileMgr;
using Launcher::LoadState;
using road::Launch;
using road::Mode;
using road::Pace;
using testing::IsEmpty;
using testing_support::Fault;

constexpr const char* kNetWorkAlert = "launcherui/NetWorkAlert";

std::string ModeName(const testing::TestParamInfo<Mode>& info) {
  return info.param == Mode::Engine ? "EngineDownload" : "ResumableJobs";
}

std::string ReleasePath(const std::string& name) { return "/AssetsBundles/android/" + name; }

// The first byte of an open-ended range "bytes=N-"; -1 for anything else.
std::int64_t RangeStart(const std::string& range) {
  long long start = -1;
  char end = 0;
  return std::sscanf(range.c_str(), "bytes=%lld%c", &start, &end) == 2 && end == '-' ? start : -1;
}

// The launcher's size text for more than 1 MiB: one decimal and "M".
std::string MegabyteText(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(bytes) / 1048576.0);
  return text;
}

// The sample app and release in a temporary folder, served by a server the
// subclass starts; a launch in the mode under test.
class RoadTest : public testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { engine::SetLogMirror(false); }

  virtual std::string BaseUrl() const = 0;
  virtual int Requests(const std::string& path) const = 0;
  virtual std::string LastRange(const std::string& path) const = 0;
  // Returns once the server has accounted for `count` requests.
  virtual void AwaitRequests(int /*count*/) const {}

  // The last lines of the log, for failure messages.
  std::string LogTail() const {
    const std::string all = logs_.Dump();
    std::size_t at = all.size();
    for (int lines = 0; lines < 40 && at != std::string::npos && at > 0; ++lines) at = all.rfind('\n', at - 1);
    return at == std::string::npos ? all : all.substr(at + 1);
  }

  // Writes the release (with `changed` files) and the app pointing at it.
  void Publish(const std::map<std::string, std::string>& changed = {}) {
    examples::WriteSampleCdn(CdnRoot(), BaseUrl(), 1, changed);
    examples::WriteSampleApp(AppFolder(), BaseUrl() + "/qh.json");
    server_ = road::ServerManifest(CdnRoot());
    ASSERT_TRUE(server_);
  }
  std::unique_ptr<Launch> Start(const fs::path& dataFolder,
                                engine::NetworkReachability network = engine::NetworkReachability::LocalArea) {
    return std::make_unique<Launch>(AppFolder(), dataFolder, GetParam(), network);
  }
  std::unique_ptr<Launch> Start() { return Start(DataFolder()); }

  fs::path CdnRoot() const { return temp_.Path() / "cdn"; }
  fs::path AppFolder() const { return temp_.Path() / "app"; }
  fs::path DataFolder() const { return temp_.Path() / "data"; }
  // A fresh data folder, for one more first launch within a test.
  fs::path NextDataFolder() { return temp_.Path() / ("data-" + std::to_string(++launches_)); }
  bool Resumable() const { return GetParam() == Mode::Resumable; }
  std::vector<std::string> Files() const { return road::ReleaseFiles(*server_); }
  int ReleaseRequests() const {
    int total = 0;
    for (const std::string& name : Files()) total += Requests(ReleasePath(name));
    return total;
  }
  std::string FileUrl(const std::string& name) const { return BaseUrl() + ReleasePath(name); }
  // Requests so far for the configuration, the server manifest and every release file.
  std::map<std::string, int> RequestCounts() const {
    std::map<std::string, int> counts;
    for (const std::string& path : {std::string("/qh.json"), ReleasePath("files.ini")}) counts[path] = Requests(path);
    for (const std::string& name : Files()) counts[ReleasePath(name)] = Requests(ReleasePath(name));
    return counts;
  }

  // The store after a run that ended in Finished: every file as the server
  // signs it, the local manifest listing all of them done at the server's
  // version, and no partial file left.
  void ExpectCompleteStore(const fs::path& dataFolder) const {
    EXPECT_THAT(road::StoreMismatches(dataFolder, *server_), IsEmpty());
    EXPECT_EQ(road::DoneOnDisk(dataFolder, *server_), static_cast<int>(Files().size()));
    EXPECT_EQ(road::VersionOnDisk(dataFolder), 1);
    EXPECT_THAT(road::PartialFiles(dataFolder), IsEmpty());
  }

  // A first launch that downloads the whole release.
  void CheckCleanDownload() {
    auto launch = Start();
    ASSERT_TRUE(launch->RunToFinished()) << LogTail();
    EXPECT_TRUE(logs_.Contains("state: LoadFiles -> LoadPatchOK"));
    EXPECT_EQ(launch->TimesShown("下载完成"), 1);
    EXPECT_EQ(launch->Verified(), static_cast<int>(Files().size()));
    ExpectCompleteStore(DataFolder());
    AwaitRequests(3 + static_cast<int>(Files().size()));  // the configuration, version file, manifest, files
    for (const std::string& name : Files()) EXPECT_EQ(Requests(ReleasePath(name)), 1) << name;
    // Blanks go out as "%20", and the server finds the file by its name.
    EXPECT_TRUE(logs_.Contains("Open URL:  " + FileUrl("strings%20zh.txt"))) << LogTail();
    // The only error of a first launch: there is no local manifest yet.
    EXPECT_EQ(logs_.CountOfType(LogType::Error), 1) << LogTail();
    EXPECT_EQ(logs_.Count("LoadLocalFilesIni", LogType::Error), 1);
    EXPECT_EQ(logs_.CountOfType(LogType::Exception), 0) << LogTail();
  }

  // A partial file of the large file left by an earlier run of the app. A
  // resumable job continues it with a range request: a partial file as long
  // as the file needs no request at all, and one whose bytes are not the
  // file's fails the check and is fetched whole in the re-check. The engine
  // download always fetches the whole file.
  void CheckPartialFileFromAnEarlierRun() {
    const std::string name = "music.bank";
    const std::string file = testing_support::ReadFile(examples::ReleaseFolder(CdnRoot()) / name);
    struct Case {
      const char* what;
      std::string partial;
      int resumableRequests;      // for the file, in resumable mode (the engine download: 1)
      const char* resumableRange; // of the last of them
    };
    const Case cases[] = {{"the file's first bytes", file.substr(0, 1048576), 1, "bytes=1048576-"},
                          {"the whole file", file, 0, nullptr},
                          {"stale bytes", std::string(1048576, 'x'), 2, "bytes=0-"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const fs::path data = NextDataFolder();
      const int allBefore = Requests("");
      const int fileBefore = Requests(ReleasePath(name));
      testing_support::WriteFile(road::Store(data) / (name + ".download"), c.partial);
      auto launch = Start(data);
      ASSERT_TRUE(launch->RunToFinished()) << LogTail();
      EXPECT_THAT(road::StoreMismatches(data, *server_), IsEmpty());
      EXPECT_EQ(road::DoneOnDisk(data, *server_), static_cast<int>(Files().size()));
      const int fileRequests = Resumable() ? c.resumableRequests : 1;
      const bool recheck = fileRequests > 1;
      EXPECT_EQ(logs_.Count("File Sign Error : /" + name), recheck ? 1 : 0);
      // The configuration, version file, manifest and the other files; a re-check reads the manifest again.
      AwaitRequests(allBefore + 3 + static_cast<int>(Files().size()) - 1 + fileRequests + (recheck ? 1 : 0));
      EXPECT_EQ(Requests(ReleasePath(name)) - fileBefore, fileRequests);
      if (!Resumable()) {
        EXPECT_EQ(LastRange(ReleasePath(name)), "") << "the engine download asks for the whole file";
      } else {
        if (c.resumableRange) {
          EXPECT_EQ(LastRange(ReleasePath(name)), c.resumableRange);
        }
        EXPECT_THAT(road::PartialFiles(data), IsEmpty());
      }
      logs_.Clear();
    }
  }

  testing_support::TempDir temp_;
  testing_support::LogCapture logs_;
  std::unique_ptr<FileMgr> server_;
  int launches_ = 0;
};

// ---- against the loopback CDN ------------------------------------------------------

class LoopbackRoadTest : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    Publish();
  }
  std::string BaseUrl() const override { return cdn_.BaseUrl(); }
  int Requests(const std::string& path) const override { return cdn_.Requests(path); }
  std::string LastRange(const std::string& path) const override { return cdn_.LastRange(path); }

  testing_support::LoopbackCdn cdn_{(fs::create_directories(temp_.Path() / "cdn"), temp_.Path() / "cdn")};
};

INSTANTIATE_TEST_SUITE_P(BothModes, LoopbackRoadTest, testing::Values(Mode::Engine, Mode::Resumable), ModeName);

TEST_P(LoopbackRoadTest, ACleanDownloadVerifiesEveryFileAndListsThemDone) { CheckCleanDownload(); }

TEST_P(LoopbackRoadTest, APartialFileFromAnEarlierRun) { CheckPartialFileFromAnEarlierRun(); }

TEST_P(LoopbackRoadTest, AFailedDownloadOfOneFile) {
  const std::vector<std::string> files = Files();
  const std::string name = "music.bank";
  const auto failing = std::find(files.begin(), files.end(), name);
  ASSERT_NE(failing, files.end());
  const std::vector<std::string> verifiedBefore(files.begin(), failing);
  ASSERT_FALSE(verifiedBefore.empty());
  const std::int64_t halfSize = server_->GetFileSizeFromConfig("/", name) / 2;
  struct Case {
    const char* what;
    Fault fault;
    bool resumesPartWay;  // the resumable job's next try asks for the rest only
  };
  // A cut body leaves in the partial file what was written out before the cut.
  const Case cases[] = {{"an HTTP error", Fault::Http(404), false},
                        {"a connection cut half-way", Fault::Cut(), true},
                        {"a length of 50,000,000,000 announced", Fault::Announce(50'000'000'000LL), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = NextDataFolder();
    const std::map<std::string, int> counts = RequestCounts();
    auto since = [&](const std::string& path) { return Requests(path) - counts.at(path); };
    cdn_.SetFault(ReleasePath(name), c.fault);
    auto launch = Start(data);
    ASSERT_TRUE(launch->RunUntil([&] { return !launch->ErrorLine().empty() && since(ReleasePath(name)) > 0; }, 120))
        << LogTail();
    if (Resumable()) {
      // A failed job still completes; without a saved file the sign is "X" and the check starts again.
      EXPECT_EQ(launch->State(), LoadState::CheckGameVersion);
      EXPECT_EQ(launch->ErrorLine(), "File Sign Error : /" + name);
      EXPECT_THAT(launch->Tip(), testing::EndsWith("LocalSize: 0  LocalSign X"));
    } else {
      EXPECT_EQ(launch->State(), LoadState::LoadPatchError);
      EXPECT_THAT(launch->ErrorLine(), testing::StartsWith("Download [下载文件失败!] " + FileUrl(name) + " Error:"));
      EXPECT_EQ(logs_.Count("<<<< OPEN\u3000FAILED >>>> Loaded File /" + name, LogType::Log), 1);
    }
    EXPECT_FALSE(fs::exists(road::Store(data) / name));
    cdn_.ClearFaults();
    ASSERT_TRUE(launch->RunToFinished()) << LogTail();
    ExpectCompleteStore(data);
    if (Resumable()) {
      EXPECT_FALSE(logs_.Contains("LoadPatchError")) << "resumable mode never enters it";
      EXPECT_EQ(since("/qh.json"), 1) << "the re-check starts from the server manifest";
      const std::int64_t resumedFrom = RangeStart(LastRange(ReleasePath(name)));
      if (c.resumesPartWay) {
        EXPECT_GT(resumedFrom, 0);
        EXPECT_LE(resumedFrom, halfSize) << "no more than the bytes that arrived";
      } else {
        EXPECT_EQ(resumedFrom, 0);
      }
    } else {
      EXPECT_TRUE(logs_.Contains("state: LoadPatchError -> Idle"));
      EXPECT_EQ(since("/qh.json"), 2) << "the restart reads the configuration again";
    }
    EXPECT_EQ(since(ReleasePath("files.ini")), 2);
    EXPECT_EQ(since(ReleasePath(name)), 2);
    // The files verified before the failure were recorded and are not fetched again.
    for (const std::string& done : verifiedBefore) EXPECT_EQ(since(ReleasePath(done)), 1) << done;
    logs_.Clear();
  }
}

TEST_P(LoopbackRoadTest, AFileThatCannotBeStored) {
  const std::string name = "readme.txt";
  // A folder where the file goes: the save (or the job's rename) fails until it is gone.
  testing_support::WriteFile(road::Store(DataFolder()) / name / "in the way", "x");
  auto launch = Start();
  ASSERT_TRUE(launch->RunUntil([&] { return launch->ErrorLine().find(name) != std::string::npos; }, 120))
      << LogTail();
  // A patch error in both modes, its line naming the file, its path and the reason.
  EXPECT_THAT(launch->ErrorLine(), testing::StartsWith("SaveFile Error : /" + name + " Exp="));
  EXPECT_THAT(launch->ErrorLine(), testing::HasSubstr((road::Store(DataFolder()) / name).string()));
  EXPECT_EQ(launch->State(), LoadState::LoadPatchError);
  EXPECT_EQ(logs_.Count("<<<<>>>> Saveing  File  Error [保存下载内容失败!]/" + name + "  ", LogType::Error), 1);
  EXPECT_FALSE(logs_.Contains("Loaded File /" + name)) << "a file that was not stored is not verified";
  fs::remove_all(road::Store(DataFolder()) / name);
  ASSERT_TRUE(launch->RunToFinished()) << LogTail();
  ExpectCompleteStore(DataFolder());
}

TEST_P(LoopbackRoadTest, AWrongFileIsRemovedAtOnceAndTheWholeCheckRunsAgain) {
  const std::string name = "readme.txt";
  const std::string right = testing_support::ReadFile(examples::ReleaseFolder(CdnRoot()) / name);
  std::string sameSize = right;
  sameSize[0] = static_cast<char>(sameSize[0] ^ 0x20);
  struct Case {
    const char* what;
    std::string served;
  };
  const Case cases[] = {{"another size", "not the file"}, {"the same size", sameSize}};
  const engine::json::NodePtr entry = server_->GetFile("/", name);
  ASSERT_TRUE(entry);
  const std::vector<std::string> files = Files();
  const std::vector<std::string> verifiedBefore(files.begin(), std::find(files.begin(), files.end(), name));
  ASSERT_FALSE(verifiedBefore.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = NextDataFolder();
    cdn_.SetFault(ReleasePath(name), Fault::Serve(c.served));
    auto launch = Start(data);
    ASSERT_TRUE(launch->RunUntil([&] { return launch->ErrorLine().starts_with("File Sign Error"); }, 120))
        << LogTail();
    EXPECT_EQ(launch->ErrorLine(), "File Sign Error : /" + name);
    EXPECT_EQ(launch->Tip(), FileUrl(name) + "ServerSize: " + std::to_string(entry->Get("SZ")->AsInt64()) +
                                 "  ServerSign " + entry->Get("SI")->AsString() + " \nLocalSize: " +
                                 std::to_string(c.served.size()) + "  LocalSign " +
                                 engine::crypto::Md5Hex(c.served));
    EXPECT_EQ(logs_.Count("<<<<>>>> Loaded File Fail Sign Error /" + name, LogType::Error), 1);
    EXPECT_EQ(launch->State(), LoadState::CheckGameVersion);
    EXPECT_FALSE(fs::exists(road::Store(data) / name)) << "a file that failed its check stays in the store";
    EXPECT_THAT(road::PartialFiles(data), IsEmpty());
    EXPECT_GT(launch->SliderValue("Loading/Slider_Total"), 0.0f);

    const std::map<std::string, int> counts = RequestCounts();
    auto since = [&](const std::string& path) { return Requests(path) - counts.at(path); };
    cdn_.ClearFaults();
    // The re-check counts afresh: the total bar starts from zero against the new total.
    ASSERT_TRUE(launch->RunUntil([&] { return launch->State() == LoadState::InLoading; }, 120)) << LogTail();
    EXPECT_EQ(launch->SliderValue("Loading/Slider_Total"), 0.0f);
    EXPECT_EQ(launch->Text("Loading/Text_TotalProgress"), "读取中0%");
    ASSERT_TRUE(launch->RunToFinished()) << LogTail();
    EXPECT_EQ(since(ReleasePath("files.ini")), 1) << "one more check of the manifests";
    EXPECT_EQ(since(ReleasePath(name)), 1);
    // The re-check reads the local manifest from disk: the engine download had
    // not written it yet, while resumable jobs write it as each file starts.
    for (const std::string& done : verifiedBefore) EXPECT_EQ(since(ReleasePath(done)), Resumable() ? 0 : 1) << done;
    ExpectCompleteStore(data);
    logs_.Clear();
  }
}

// A file under its final name that the local manifest does not list as
// verified (killed between a resumable job's rename and its check: `ST` 1;
// or changed since: another MD5) is never run, also when the next launch
// cannot reach the CDN and skips the update: the packaged copy is read.
TEST_P(LoopbackRoadTest, AnUnverifiedGameModuleIsNeverRunWhenTheUpdateIsSkipped) {
  const std::string module = "GameDll.dll.bytes";
  struct Case {
    const char* what;
    bool marked;  // listed with ST 1; else ST 0 with the right module's MD5
  };
  for (const Case& c : {Case{"listed with ST 1", true}, Case{"another MD5", false}}) {
    SCOPED_TRACE(c.what);
    const fs::path data = NextDataFolder();
    const fs::path leftover = data / "BundleDB.tmp" / "123-4.tmp";
    testing_support::WriteFile(leftover, "half a save of an earlier run");
    ASSERT_TRUE(Start(data)->RunToFinished()) << LogTail();
    EXPECT_FALSE(fs::exists(leftover)) << "a check starts by clearing the temporary folder";
    const fs::path store = road::Store(data);
    testing_support::WriteFile(store / module, "a wrong file under the game module's name");
    if (c.marked) {
      FileMgr local;
      ASSERT_TRUE(local.InitWithString(testing_support::ReadFile(store / "files.ini")));
      local.SetFileState("/", module, FileMgr::FileState::NeedUpdate);
      local.FlushConfig((store / "files.ini").string());
    }
    cdn_.SetFault("/qh.json", Fault::Http(503));
    logs_.Clear();
    auto launch = Start(data);
    ASSERT_TRUE(launch->RunToFinished()) << LogTail();
    launch->RunFor(1);  // the hand-over's reads
    cdn_.ClearFaults();
    EXPECT_FALSE(logs_.Contains("Load Raw From Path  file:///" + (store / module).string())) << LogTail();
    EXPECT_TRUE(logs_.Contains("Load Raw From Path  jar:file://")) << LogTail();
    EXPECT_EQ(logs_.Count("LauncherMain: [" + (store / module).string() + "] ", LogType::Warning), 1) << LogTail();
    EXPECT_FALSE(logs_.Contains("LLLLLLLLLLLLLoad Raw Class MainBehaviour OK")) << "no game module was run";
  }
}

TEST_P(LoopbackRoadTest, AStalledFileTimesOutAndIsFetchedAgain) {
  const std::string name = "music.bank";
  const double limit = Resumable() ? 30 : 120;
  cdn_.SetFault(ReleasePath(name), Fault::Stalled());
  auto launch = Start();
  ASSERT_TRUE(launch->RunUntil([&] { return Requests(ReleasePath(name)) == 1; }, 120)) << LogTail();
  const std::string fileTip = "AssetsBundles/" + name + "(" + MegabyteText(server_->GetFileSizeFromConfig("/", name)) + ")";
  ASSERT_EQ(launch->TimesShown(fileTip), 1);
  double started = 0;
  for (const road::ShownTip& tip : launch->Tips()) {
    if (tip.text == fileTip) started = tip.atSeconds;
  }

  // The server holds the request: nothing real can shorten the wait.
  ASSERT_TRUE(launch->RunUntil([&] { return launch->Tip() == "下载超时"; }, 2 * limit, Pace::BackToBack));
  const double waited = launch->Now() - started;
  EXPECT_GE(waited, limit) << "no progress for the whole limit";
  EXPECT_LT(waited, limit * 1.1 + 2) << "one check a second";
  EXPECT_EQ(Requests(ReleasePath(name)), 1);
  if (Resumable()) {
    // The stopped job still waits for its reply; the next one waits for it.
    launch->RunFor(5, Pace::BackToBack);
    EXPECT_EQ(launch->State(), LoadState::WaitingDownLoadThread);
    EXPECT_EQ(Requests(ReleasePath(name)), 1);
  } else {
    ASSERT_TRUE(launch->RunUntil([&] { return Requests(ReleasePath(name)) == 2; }, 60)) << "the same file at once";
  }
  cdn_.Release();
  ASSERT_TRUE(launch->RunToFinished()) << LogTail();
  EXPECT_EQ(launch->TimesShown("下载超时"), 1);
  EXPECT_EQ(Requests(ReleasePath(name)), 2);
  if (Resumable()) {
    EXPECT_EQ(LastRange(ReleasePath(name)), "bytes=0-") << "the stopped job's partial file is dropped";
  }
  ExpectCompleteStore(DataFolder());
}

// A body without a length that takes longer than the stall limit, coming in
// piece by piece: the bytes received are progress, so it completes at the
// first try.
TEST_P(LoopbackRoadTest, ABodyWithoutALengthLongerThanTheStallLimitCompletes) {
  const std::string name = "music.bank";
  const double limit = Resumable() ? 30 : 120;
  constexpr int kPieces = 8;
  cdn_.SetFault(ReleasePath(name), Fault::Trickled(kPieces));
  auto launch = Start();
  ASSERT_TRUE(launch->RunUntil([&] { return Requests(ReleasePath(name)) == 1; }, 120)) << LogTail();
  const double started = launch->Now();
  for (int piece = 0; piece < kPieces; ++piece) {
    const std::int64_t before = launch->BytesReceived();
    cdn_.ReleasePiece();
    ASSERT_TRUE(launch->RunUntil([&] { return launch->BytesReceived() != before; }, 60)) << "piece " << piece;
    if (piece + 1 < kPieces) launch->RunFor(limit / 4, Pace::BackToBack);  // no data meanwhile
  }
  EXPECT_GT(launch->Now() - started, limit * 1.5);
  ASSERT_TRUE(launch->RunToFinished()) << LogTail();
  EXPECT_EQ(launch->TimesShown("下载超时"), 0);
  EXPECT_EQ(Requests(ReleasePath(name)), 1);
  ExpectCompleteStore(DataFolder());
}

// A body without a length that drips in (50 bytes a second) moves slower
// than the stall check's floor: it times out as a stalled one does.
TEST_P(LoopbackRoadTest, ABodyWithoutALengthTricklingInSlowerThanTheFloorTimesOut) {
  const std::string name = "music.bank";
  const double limit = Resumable() ? 30 : 120;
  constexpr std::int64_t kBytesASecond = 50;
  const std::int64_t size = server_->GetFileSizeFromConfig("/", name);
  ASSERT_GT(size, kBytesASecond * 4 * static_cast<std::int64_t>(limit)) << "the file outlasts the test";
  cdn_.SetFault(ReleasePath(name), Fault::Trickled(static_cast<int>(size / kBytesASecond)));
  auto launch = Start();
  ASSERT_TRUE(launch->RunUntil([&] { return Requests(ReleasePath(name)) == 1; }, 120)) << LogTail();
  const double started = launch->Now();
  while (launch->TimesShown("下载超时") == 0 && launch->Now() - started < 2 * limit) {
    const std::int64_t before = launch->BytesReceived();
    const double second = launch->Now() + 1;
    cdn_.ReleasePiece();
    launch->RunUntil([&] { return launch->BytesReceived() != before; }, 1);
    launch->RunUntil([&] { return launch->Now() >= second || launch->Tip() == "下载超时"; }, 1, Pace::BackToBack);
  }
  ASSERT_EQ(launch->TimesShown("下载超时"), 1) << "still running after " << launch->Now() - started << " s";
  EXPECT_GE(launch->Now() - started, limit);
  EXPECT_LT(launch->Now() - started, limit * 1.1 + 2) << "one check a second";
}

// A file that fails at every try, whatever the cause, is fetched again
// three times at once and then after waits of 1 s doubling: a minute holds
// at most twenty tries, not one a frame.
TEST_P(LoopbackRoadTest, AFileThatAlwaysFailsIsFetchedAtMostTwentyTimesAMinute) {
  const std::string name = "readme.txt";
  struct Case {
    const char* what;
    Fault fault;
  };
  const Case cases[] = {{"a wrong file", Fault::Serve("not the readme")},
                        {"a short body", Fault::Short()},
                        {"an HTTP error", Fault::Http(500)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Requests(ReleasePath(name));
    cdn_.SetFault(ReleasePath(name), c.fault);
    auto launch = Start(NextDataFolder());
    ASSERT_TRUE(launch->RunUntil([&] { return Requests(ReleasePath(name)) > before; }, 120)) << LogTail();
    launch->RunFor(60);
    const int tries = Requests(ReleasePath(name)) - before;
    EXPECT_LE(tries, 20);
    EXPECT_GE(tries, 6) << "the tries go on";
    cdn_.ClearFaults();
    ASSERT_TRUE(launch->RunToFinished()) << LogTail();
    logs_.Clear();
  }
}

// Whatever stands at a partial file's place (a hard link to a file outside,
// a named pipe) is never written through nor read: the job makes a new one.
TEST_P(LoopbackRoadTest, AHardLinkOrAPipeAtAPartialFileIsReplaced) {
  const fs::path outside = temp_.Path() / "outside.txt";
  testing_support::WriteFile(outside, "outside");
  const fs::path store = road::Store(DataFolder());
  fs::create_directories(store);
  fs::create_hard_link(outside, store / "readme.txt.download");
  ASSERT_EQ(::mkfifo((store / "music.bank.download").c_str(), 0644), 0);
  auto launch = Start();
  ASSERT_TRUE(launch->RunToFinished()) << LogTail();
  EXPECT_EQ(testing_support::ReadFile(outside), "outside");
  EXPECT_THAT(road::StoreMismatches(DataFolder(), *server_), IsEmpty());
  EXPECT_EQ(launch->Verified(), static_cast<int>(Files().size()));
}

TEST_P(LoopbackRoadTest, TheLocalManifestIsWrittenEveryTwentyVerifiedFiles) {
  const int released = static_cast<int>(Files().size());
  std::map<std::string, std::string> small;
  for (int i = 1; i <= 25; ++i) small["small-" + std::to_string(100 + i) + ".txt"] = "small file " + std::to_string(i);
  Publish(small);
  const int total = static_cast<int>(Files().size());
  ASSERT_EQ(total, released + 25);
  ASSERT_LT(total, 40);
  // Files done in the manifest on disk after the n-th verified file: the
  // batch write after every 20th; resumable jobs also write it at the start
  // of each file (the download sign), so with the files verified before.
  struct Mark {
    int verified;
    int engineDone;
    int resumableDone;
  };
  const Mark marks[] = {{19, 0, 18}, {20, 20, 20}, {21, 20, 20}, {total, 20, total - 1}};
  auto launch = Start();
  for (const Mark& m : marks) {
    ASSERT_TRUE(launch->RunUntil([&] { return launch->Verified() == m.verified; }, 300)) << LogTail();
    EXPECT_EQ(road::DoneOnDisk(DataFolder(), *server_), Resumable() ? m.resumableDone : m.engineDone)
        << "after the verified file " << m.verified;
  }
  ASSERT_TRUE(launch->RunToFinished()) << LogTail();
  ExpectCompleteStore(DataFolder());
}

TEST_P(LoopbackRoadTest, OnACellularNetworkTheUserIsAskedOnce) {
  std::int64_t totalBytes = 0;
  for (const std::string& name : Files()) totalBytes += server_->GetFileSizeFromConfig("/", name);
  struct Case {
    const char* button;
    bool downloads;
  };
  for (const Case& c : {Case{"Keepon", true}, Case{"Cancel", false}}) {
    SCOPED_TRACE(c.button);
    const fs::path data = NextDataFolder();
    auto launch = Start(data, engine::NetworkReachability::Cellular);
    ASSERT_TRUE(launch->RunUntil([] { return Launch::Active(kNetWorkAlert) != nullptr; }, 120)) << LogTail();
    EXPECT_EQ(launch->Text("NetWorkAlert/Alert"), "当前为流量模式，是否下载补丁？ \n补丁大小：" + MegabyteText(totalBytes));
    EXPECT_EQ(Launch::Active(kNetWorkAlert + std::string("/Alert2")), nullptr);
    const int requestsAsked = ReleaseRequests();
    launch->RunFor(10);
    EXPECT_EQ(launch->State(), LoadState::Idle) << "the launcher waits for an answer";
    EXPECT_EQ(ReleaseRequests(), requestsAsked);

    ASSERT_TRUE(Launch::Press(kNetWorkAlert + std::string("/") + c.button));
    if (c.downloads) {
      bool askedAgain = false;
      ASSERT_TRUE(launch->RunUntil([&] {
        askedAgain = askedAgain || Launch::Active(kNetWorkAlert) != nullptr;
        return launch->State() == LoadState::Finished;
      }, 900)) << LogTail();
      EXPECT_FALSE(askedAgain);
      ExpectCompleteStore(data);
    } else {
      launch->RunFor(30);
      EXPECT_EQ(launch->State(), LoadState::Idle);
      EXPECT_NE(Launch::Active(kNetWorkAlert + std::string("/Alert")), nullptr);
      EXPECT_NE(Launch::Active(kNetWorkAlert + std::string("/Alert2")), nullptr);
      EXPECT_EQ(Launch::Active(kNetWorkAlert + std::string("/Keepon")), nullptr);
      EXPECT_EQ(Launch::Active(kNetWorkAlert + std::string("/Cancel")), nullptr);
      EXPECT_EQ(ReleaseRequests(), requestsAsked) << "nothing is downloaded";
      EXPECT_EQ(launch->Verified(), 0);
    }
  }
}

// ---- the engine download's body, streamed into the store's temporary folder ----

// Names created in a folder, moved into it or written there while it is
// watched: "created <name>", "moved in <name>" and "written <name>".
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    fs::create_directories(folder);
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY) < 0) {
      ADD_FAILURE() << "cannot watch " << folder;
    }
  }
  ~FolderWatch() { ::close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  std::vector<std::string> EventsFor(const std::string& name) {
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const char* what = (event->mask & IN_CREATE) ? "created " : (event->mask & IN_MOVED_TO) ? "moved in " : "written ";
        events_.push_back(what + std::string(event->len > 0 ? event->name : ""));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    std::vector<std::string> matching;
    for (const std::string& e : events_) {
      if (e == "created " + name || e == "moved in " + name || e == "written " + name) matching.push_back(e);
    }
    return matching;
  }

 private:
  int fd_;
  std::vector<std::string> events_;
};

// Files bigger than `bytes` cannot be written while this lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead of ending the process
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

class StreamedRoadTest : public LoopbackRoadTest {
 protected:
  static fs::path TempFolder(const fs::path& dataFolder) { return dataFolder / "BundleDB.tmp"; }
  static bool Empty(const fs::path& folder) { return testing_support::LeftoverTemporaryFiles(folder).empty(); }
};

INSTANTIATE_TEST_SUITE_P(EngineMode, StreamedRoadTest, testing::Values(Mode::Engine), ModeName);

// The body reaches its final name in one step once its MD5 matched (an
// unnamed file linked in, or a named one moved in where the system has no
// unnamed files), after the save's log line and before it is marked; a wrong
// body never gets there, and it is never written under its name.
TEST_P(StreamedRoadTest, ABodyReachesItsFinalNameOnlyOnceItsSignMatched) {
  const std::string name = "readme.txt";
  const std::string right = testing_support::ReadFile(examples::ReleaseFolder(CdnRoot()) / name);
  for (const bool unnamed : {true, false}) {
    engine::UnnamedFilesForTesting(unnamed);
    for (const bool wrong : {true, false}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed body files, " : "named body files, ") +
                   (wrong ? "a wrong body" : "the right body"));
      const fs::path data = NextDataFolder();
      FolderWatch watch(road::Store(data));
      if (wrong) cdn_.SetFault(ReleasePath(name), Fault::Serve("not the file"));
      auto launch = Start(data);
      if (wrong) {
        ASSERT_TRUE(launch->RunUntil([&] { return launch->ErrorLine().starts_with("File Sign Error"); }, 120))
            << LogTail();
        EXPECT_THAT(watch.EventsFor(name), IsEmpty());
        EXPECT_FALSE(fs::exists(road::Store(data) / name));
        cdn_.ClearFaults();
      } else {
        ASSERT_TRUE(launch->RunToFinished()) << LogTail();
        EXPECT_THAT(watch.EventsFor(name), testing::ElementsAre((unnamed ? "created " : "moved in ") + name));
        const std::string saved = "SaveToLocalFile fullpath=" + (road::Store(data) / name).string() +
                                  " subDir=/ name=" + name + " length=" + std::to_string(right.size());
        const std::string log = logs_.Dump();
        ASSERT_NE(log.find(saved), std::string::npos) << LogTail();
        EXPECT_LT(log.find(saved), log.find("Loaded File /" + name));
        ExpectCompleteStore(data);
      }
      EXPECT_TRUE(Empty(TempFolder(data))) << "no temporary file is left";
      logs_.Clear();
    }
  }
  engine::UnnamedFilesForTesting(true);
}

// The store's temporary file fails while the body comes in: a patch error
// with the save's error line; once it can be written, the download completes.
TEST_P(StreamedRoadTest, AStoreThatCannotTakeTheBodyIsAPatchError) {
  const std::string name = "music.bank";
  const std::int64_t limitBytes = server_->GetFileSizeFromConfig("/", name) - 1;
  for (const std::string& other : Files()) {
    if (other != name) {
      ASSERT_LT(server_->GetFileSizeFromConfig("/", other), limitBytes) << other;
    }
  }
  {
    const FileSizeLimit limit(static_cast<rlim_t>(limitBytes));
    auto launch = Start();
    ASSERT_TRUE(launch->RunUntil([&] { return launch->State() == LoadState::LoadPatchError; }, 120)) << LogTail();
    EXPECT_THAT(launch->ErrorLine(), testing::StartsWith("SaveFile Error : /" + name + " Exp=")) << LogTail();
    EXPECT_THAT(launch->ErrorLine(), testing::HasSubstr("cannot write"));
    EXPECT_EQ(logs_.Count("<<<<>>>> Saveing  File  Error [保存下载内容失败!]/" + name + "  ", LogType::Error), 1);
    EXPECT_FALSE(logs_.Contains("Loaded File /" + name));
    EXPECT_FALSE(fs::exists(road::Store(DataFolder()) / name));
    EXPECT_TRUE(Empty(TempFolder(DataFolder())));
  }
  auto launch = Start();
  ASSERT_TRUE(launch->RunToFinished()) << LogTail();
  ExpectCompleteStore(DataFolder());
}

// ---- against nginx -----------------------------------------------------------------

class NginxRoadTest : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    if (!nginx_.Started()) GTEST_SKIP() << "no nginx to test against: " << nginx_.Failure();
    Publish();
  }
  std::string BaseUrl() const override { return nginx_.BaseUrl(); }
  int Requests(const std::string& path) const override { return nginx_.Requests(path); }
  std::string LastRange(const std::string& path) const override { return nginx_.LastRange(path); }
  void AwaitRequests(int count) const override {
    EXPECT_TRUE(nginx_.WaitForLogged(count, std::chrono::seconds(10))) << "nginx logged " << nginx_.Requests();
  }

  testing_support::NginxServer nginx_{(fs::create_directories(temp_.Path() / "cdn"), temp_.Path() / "cdn")};
};

INSTANTIATE_TEST_SUITE_P(BothModes, NginxRoadTest, testing::Values(Mode::Engine, Mode::Resumable), ModeName);

TEST_P(NginxRoadTest, ACleanDownloadVerifiesEveryFileAndListsThemDone) {
  CheckCleanDownload();
  bool blankAsPercent20 = false;
  for (const testing_support::LoggedRequest& r : nginx_.Logged()) {
    blankAsPercent20 = blankAsPercent20 || r.requestLine == "GET " + ReleasePath("strings%20zh.txt") + " HTTP/1.1";
    if (r.path.starts_with("/AssetsBundles/android/") && r.path != ReleasePath("files.ini") &&
        r.path != ReleasePath("gameversion.ini")) {
      // Resumable jobs ask for a range from byte 0, which nginx answers as a part.
      EXPECT_EQ(r.status, Resumable() ? 206 : 200) << r.path;
      EXPECT_EQ(r.range, Resumable() ? "bytes=0-" : "") << r.path;
    }
  }
  EXPECT_TRUE(blankAsPercent20);
}

TEST_P(NginxRoadTest, APartialFileFromAnEarlierRun) { CheckPartialFileFromAnEarlierRun(); }

}  // namespace
