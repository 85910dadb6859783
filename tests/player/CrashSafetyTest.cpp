// Crash safety of the download road: the real player, run as a child process
// on a shared data folder, is killed (SIGKILL) at random moments of its runs
// (half of them at the first change of the store after a random delay, so
// that many land while a file is written) and started again, many times;
// then one run may finish. Between kills no
// file of the store may be half-written under its final name (in resumable
// mode: no file that the launcher would load), and the local manifest must parse; at the end the store holds the release exactly. Each
// run that finished before its kill is followed by a new release, so that
// later runs have something to download again, and now and then a release
// comes out while a download is half done. Set STARTSHELL_CRASH_SEED to
// repeat a sequence.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Application.h"
#include "platform/json/Json.h"
#include "tests/player/CheckRun.h"

extern char** environ;

namespace {

using check_run::SampleSite;
using Launcher::FileMgr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

constexpr std::size_t kLargeFileBytes = 3 * 1048576;
constexpr double kLastRunSeconds = 60;  // generous: the last run takes a few seconds at most

// One download mode and how hard it is tried. A resumable download is seen
// complete only by the once-a-second watchdog, so a file takes a second or
// more there: its runs are killed over a longer span, and it gets fewer files.
struct CrashMode {
  const char* name;
  bool resumable;
  int kills;
  double maxKillSeconds;  // each run is killed after a random delay up to this
  int largeFiles;         // changed with every release, beside the sample's files
};

void PrintTo(const CrashMode& mode, std::ostream* os) { *os << mode.name; }

// Deterministic bytes for large file `index` of release `verNum`.
std::string LargeFile(int verNum, int index) {
  std::string bytes(kLargeFileBytes, '\0');
  std::uint64_t x = 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(verNum * 16 + index + 1);
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    for (std::size_t b = 0; b < 8 && i + b < bytes.size(); ++b) bytes[i + b] = static_cast<char>(x >> (8 * b));
  }
  return bytes;
}

// A child process running the player; killed (and reaped) if still running at scope exit.
class Child {
 public:
  Child(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Child() {
    if (!status_) Kill();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits up to `seconds` for the child to end; its wait status once it has.
  std::optional<int> WaitFor(double seconds) {
    const auto end = After(seconds);
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else if (Clock::now() >= end) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return status_;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class CrashSafetyTest : public ::testing::TestWithParam<CrashMode> {
 protected:
  void SetUp() override {
    if (GetParam().resumable) {
      // The sample settings with the resumable download switch on, beside the sample's own switches.
      const fs::path settings = site_.AppFolder() / "settings.json";
      const auto tree = engine::json::Parse(testing_support::ReadFile(settings));
      auto switches = tree->Find("switches");
      if (!switches || !switches->IsObject()) tree->Set("switches", switches = engine::json::MakeObject());
      switches->Set("resumableDownloads", engine::json::MakeBool(true));
      testing_support::WriteFile(settings, engine::json::Write(tree, true));
    }
    Publish();
  }

  // Publishes the next release: new large files, the sample files beside them.
  void Publish() {
    ++verNum_;
    std::map<std::string, std::string> large;
    for (int i = 0; i < GetParam().largeFiles; ++i) {
      large["movie" + std::to_string(i) + ".bank"] = LargeFile(verNum_, i);
    }
    examples::WriteSampleCdn(site_.CdnRoot(), site_.cdn.BaseUrl(), verNum_, large);
    for (const std::string& name : site_.ReleaseFiles()) published_[name].insert(Md5(Release() / name));
  }
  fs::path Release() const { return examples::ReleaseFolder(site_.CdnRoot()); }
  static std::string Md5(const fs::path& file) { return FileMgr::GetMD5HashFromFile(file.string()); }

  // The store's files and their sizes, as far as they can be listed while the player writes.
  std::map<std::string, std::uintmax_t> StoreSnapshot() const {
    std::map<std::string, std::uintmax_t> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(site_.Store(), error), end; !error && it != end; it.increment(error)) {
      std::error_code sizeError;
      const std::uintmax_t size = it->file_size(sizeError);
      if (!sizeError) files[it->path().string()] = size;
    }
    return files;
  }
  // Waits until the store changes (a file appears, grows, is renamed or goes),
  // for at most `seconds`; false when the child ended first.
  bool WaitForStoreChange(Child& child, double seconds) const {
    const auto before = StoreSnapshot();
    const auto end = After(seconds);
    while (Clock::now() < end) {
      if (child.WaitFor(0)) return false;
      if (StoreSnapshot() != before) return true;
    }
    return true;
  }

  Child Start(int run) const {
    return Child({STARTSHELL_PLAYER_PATH, "run", site_.AppFolder().string(), "--data", site_.DataFolder().string(),
                  "--fast", "--until-finished", "--no-panel", "--seconds", "50"},
                 LogOf(run));
  }
  fs::path LogOf(int run) const { return site_.temp.Path() / ("run-" + std::to_string(run) + ".log"); }

  // Whether the launcher would load the store's `name` (rather than the packaged copy).
  bool LoadedFromStore(const std::string& name) const {
    engine::AppSettings settings;
    settings.persistentDataPath = site_.DataFolder().string();
    engine::Application::Configure(settings);
    return Launcher::LauncherMain::GetStoreOrPackagedUrl(name).starts_with(Launcher::LauncherMain::GetLocalFileHost());
  }

  // What is wrong with the store now: a manifest that does not parse, or a
  // file under its final name that is no whole copy of a file the server
  // published. A resumable download renames its partial file before checking
  // it, so there only the files that the launcher would load count: those the
  // local manifest lists as done with their MD5.
  std::vector<std::string> StoreProblems() const {
    std::vector<std::string> problems;
    const fs::path store = site_.Store();
    if (!fs::exists(store)) return problems;
    FileMgr local;
    const bool hasManifest = fs::exists(store / "files.ini");
    if (hasManifest && !local.InitWithString(testing_support::ReadFile(store / "files.ini"))) {
      problems.push_back("files.ini does not parse");
    }
    for (const auto& entry : fs::recursive_directory_iterator(store)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = fs::relative(entry.path(), store).generic_string();
      if (name == "files.ini" || name.ends_with(".tmp") || name.ends_with(".download")) continue;
      if (name == "files.ini.updating") continue;  // the marker of an update under way
      if (name == "kq_demo.log" || name.starts_with("SaveData/")) continue;  // the app's diagnostic log and records
      const auto versions = published_.find(name);
      if (versions == published_.end()) {
        problems.push_back(name + ": not a file of any release");
        continue;
      }
      if (GetParam().resumable && !LoadedFromStore(name)) continue;
      if (!versions->second.contains(Md5(entry.path()))) problems.push_back(name + ": half-written");
    }
    return problems;
  }

  SampleSite site_;
  int verNum_ = 0;
  std::map<std::string, std::set<std::string>> published_;  // file name -> the MD5 of each release
};

TEST_P(CrashSafetyTest, KillsNeverLeaveAHalfWrittenFileAndTheLastRunFinishesTheRelease) {
  unsigned seed = std::random_device{}();
  if (const char* fixed = std::getenv("STARTSHELL_CRASH_SEED")) {
    seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
  }
  std::printf("crash safety seed %u (STARTSHELL_CRASH_SEED)\n", seed);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  const CrashMode& mode = GetParam();
  std::uniform_real_distribution<double> delay(0.0, mode.maxKillSeconds);
  std::bernoulli_distribution atAWrite(0.5);  // then killed at the next change of the store after the delay
  std::bernoulli_distribution newRelease(0.25);

  int interrupted = 0;
  for (int run = 0; run < mode.kills; ++run) {
    Child child = Start(run);
    const double seconds = delay(random);
    const bool atWrite = atAWrite(random);
    bool running = !child.WaitFor(seconds);
    if (running && atWrite) running = WaitForStoreChange(child, mode.maxKillSeconds);
    if (!running) {
      Publish();  // the run finished first: give the next ones a download again
    } else {
      child.Kill();
      ++interrupted;
      if (newRelease(random)) Publish();
    }
    const std::vector<std::string> problems = StoreProblems();
    ASSERT_EQ(problems, std::vector<std::string>{})
        << "after run " << run << " (" << (running ? "killed" : "ended") << " after " << seconds << " s"
        << (atWrite ? " and a change of the store" : "") << ", seed " << seed << ")\n"
        << testing_support::ReadFile(LogOf(run));
  }
  std::printf("%d of %d runs killed before they ended; release %d\n", interrupted, mode.kills, verNum_);

  Child last = Start(mode.kills);
  const std::optional<int> status = last.WaitFor(kLastRunSeconds);
  const std::string log = testing_support::ReadFile(LogOf(mode.kills));
  ASSERT_TRUE(status) << "the last run did not end (seed " << seed << ")\n" << log;
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << log;
  // Updated, or up to date when the run before was killed only after its last write;
  // or repaired, when a run was killed after a new body took a file's place but
  // before the manifest recorded it: the start after finds that file unlike its
  // entry and fetches it again.
  EXPECT_TRUE(log.find("startshell: updated: ") != std::string::npos ||
              log.find("startshell: up to date: ") != std::string::npos ||
              log.find("startshell: repaired: ") != std::string::npos)
      << log;

  // The store holds the release, and the local manifest records it all done.
  FileMgr server, local;
  ASSERT_TRUE(server.InitWithString(testing_support::ReadFile(Release() / "files.ini")));
  ASSERT_TRUE(local.InitWithString(testing_support::ReadFile(site_.Store() / "files.ini"))) << log;
  EXPECT_EQ(local.GetVerNum(), verNum_);
  for (const auto& entry : server.Entries()) {
    const std::string name = entry->Get("NM")->AsString();
    EXPECT_EQ(Md5(site_.Store() / name), entry->Get("SI")->AsString()) << name << " (seed " << seed << ")";
    const auto recorded = local.GetFile(entry->Get("SD")->AsString(), name);
    ASSERT_TRUE(recorded) << name;
    EXPECT_EQ(recorded->Get("ST")->AsInt(), 0) << name;
    EXPECT_EQ(recorded->Get("SI")->AsString(), entry->Get("SI")->AsString()) << name;
  }
  EXPECT_EQ(StoreProblems(), std::vector<std::string>{});
}

// A power cut during an update can leave files that the manifest already
// lists as verified without their bytes. Each round publishes a release,
// kills the player at a random moment once its update has begun, then,
// when the update's marker is there, empties one file the local manifest
// lists as verified (what a power cut leaves); one start then leaves a store
// that matches the release. The seed is fixed unless STARTSHELL_CRASH_SEED
// gives one; the outcome is asserted whatever moment the kill hits.
TEST_P(CrashSafetyTest, AKilledUpdateWithLostFilesIsRepairedByOneStart) {
  unsigned seed = 20270101;
  if (const char* fixed = std::getenv("STARTSHELL_CRASH_SEED")) {
    seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
  }
  std::printf("crash safety seed %u (STARTSHELL_CRASH_SEED)\n", seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> delay(0.0, 0.05);  // after the update's marker appeared
  constexpr int kRounds = 4;
  int damaged = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int run = 2 * round;
    {
      Child child = Start(run);
      const auto end = After(kLastRunSeconds);  // until the update's marker appears, or the run ends
      while (!fs::exists(site_.Store() / "files.ini.updating") && !child.WaitFor(0) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      child.WaitFor(delay(random));
      child.Kill();
    }
    std::string lost;
    FileMgr local;
    if (fs::exists(site_.Store() / "files.ini.updating") && fs::exists(site_.Store() / "files.ini") &&
        local.InitWithString(testing_support::ReadFile(site_.Store() / "files.ini"))) {
      std::vector<std::string> verified;
      for (const auto& entry : local.Entries()) {
        const std::string name = entry->Get("NM")->AsString();
        if (entry->Get("ST")->AsInt() == 0 && fs::is_regular_file(site_.Store() / name)) verified.push_back(name);
      }
      if (!verified.empty()) {
        lost = verified[std::uniform_int_distribution<std::size_t>(0, verified.size() - 1)(random)];
        testing_support::WriteFile(site_.Store() / lost, "");
        ++damaged;
      }
    }
    Child last = Start(run + 1);
    const std::optional<int> status = last.WaitFor(kLastRunSeconds);
    const std::string log = testing_support::ReadFile(LogOf(run + 1));
    const std::string where = "round " + std::to_string(round) + (lost.empty() ? "" : ", " + lost + " emptied") +
                              ", seed " + std::to_string(seed) + "\n" + log;
    ASSERT_TRUE(status) << where;
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << ", " << where;
    FileMgr server;
    ASSERT_TRUE(server.InitWithString(testing_support::ReadFile(Release() / "files.ini")));
    for (const auto& entry : server.Entries()) {
      const std::string name = entry->Get("NM")->AsString();
      EXPECT_EQ(Md5(site_.Store() / name), entry->Get("SI")->AsString()) << name << ", " << where;
    }
    EXPECT_FALSE(fs::exists(site_.Store() / "files.ini.updating")) << where;
    Publish();
  }
  std::printf("%d of %d rounds lost a verified file\n", damaged, kRounds);
}

INSTANTIATE_TEST_SUITE_P(DownloadModes, CrashSafetyTest,
                         ::testing::Values(CrashMode{"EngineDownloads", false, 16, 0.8, 4},
                                           CrashMode{"ResumableDownloads", true, 8, 2.0, 1}),
                         [](const ::testing::TestParamInfo<CrashMode>& mode) { return mode.param.name; });

}  // namespace
