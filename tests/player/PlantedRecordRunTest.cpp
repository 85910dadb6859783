// A named pipe planted where the sample game keeps its launch record: the
// launch through the player, in both download modes, hands over without
// waiting on it, and the game's save puts a new record file there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/player/CheckRun.h"

namespace {

using check_run::CheckRun;
using check_run::SampleSite;
namespace fs = std::filesystem;

// Wakes a reader left waiting on the pipe at `path`: after 60 s, and every
// second after that until dropped, a writer opens the pipe and closes it.
class PipeWaker {
 public:
  explicit PipeWaker(fs::path path) : path_(std::move(path)), thread_([this] { Watch(); }) {}
  ~PipeWaker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  PipeWaker(const PipeWaker&) = delete;
  PipeWaker& operator=(const PipeWaker&) = delete;

  // Whether some reader waited on the pipe for 60 s.
  bool Woke() const { return woke_.load(); }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto wait = std::chrono::seconds(60);
    while (!wake_.wait_for(lock, wait, [this] { return done_; })) {
      const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only with a reader there
      if (writer >= 0) {
        woke_.store(true);
        ::close(writer);
      }
      wait = std::chrono::seconds(1);
    }
  }

  fs::path path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> woke_{false};
  std::thread thread_;
};

class PlantedRecordRunTest : public ::testing::TestWithParam<bool> {};

TEST_P(PlantedRecordRunTest, APipeAtTheLaunchRecordDoesNotStopTheHandOver) {
  SampleSite site;
  const fs::path record = site.Store() / "SaveData" / "launches";
  fs::create_directories(record.parent_path());
  ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
  const PipeWaker waker(record);
  CheckRun run(site, engine::Platform::Android, CheckRun::UntilFinished(60), GetParam());
  run.GetPlayer().Run();
  EXPECT_FALSE(waker.Woke()) << "the launch waited on the pipe";
  EXPECT_EQ(run.GetPlayer().Report().GetVerdict(), player::Verdict::Updated) << run.logs.Dump();
  EXPECT_EQ(run.logs.Count("[" + record.string() + "] is not a regular file"), 1) << run.logs.Dump();
  struct stat st{};
  ASSERT_EQ(::lstat(record.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(testing_support::ReadFile(record), "{\"count\":1}\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, PlantedRecordRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                           return mode.param ? "ResumableDownloads" : "EngineDownloads";
                         });

}  // namespace
