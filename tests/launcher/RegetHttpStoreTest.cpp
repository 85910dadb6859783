// A resumable job that cannot store its file, or cannot even start, says so:
// it completes with m_Error naming the path (or address) and the reason, so
// the launcher never waits for ever and can report a patch error.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "launcher/RegetHttp.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

namespace fs = std::filesystem;
using Launcher::RegetHttp;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class RegetHttpStoreTest : public ::testing::Test {
 public:
  RegetHttpStoreTest() : cdn_(scene_.PersistentPath() / "cdn") {
    testing_support::WriteFile(scene_.PersistentPath() / "cdn" / "a.bin", std::string(300000, 'a'));
  }
  fs::path Store() const { return scene_.PersistentPath() / "BundleDB"; }
  std::shared_ptr<RegetHttp> Run() {
    auto job = std::make_shared<RegetHttp>("/", "a.bin", 300000);
    job->Download(cdn_.BaseUrl() + "/a.bin", Store().string(), "a.bin");
    for (int i = 0; i < 2000 && !job->m_HasComplete.load(std::memory_order_acquire); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return job;
  }

 protected:
  testing_support::TestScene scene_;
  testing_support::LoopbackCdn cdn_;
};

TEST_F(RegetHttpStoreTest, AFileThatCannotBeCreatedOrRenamedIsReportedWithItsPath) {
  struct Case {
    const char* blocked;  // a folder where the job's file belongs
    std::string reason;
  };
  const Case cases[] = {{"a.bin.download", "] cannot create or open: Is a directory"},
                        {"a.bin", "] cannot rename"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    fs::remove_all(Store());
    fs::create_directories(Store() / c.blocked / "inside");
    const auto job = Run();
    ASSERT_TRUE(job->m_HasComplete.load(std::memory_order_acquire));
    EXPECT_NE(job->m_Error.find((Store() / c.blocked).string() + c.reason), std::string::npos) << job->m_Error;
    EXPECT_TRUE(fs::is_directory(Store() / c.blocked / "inside"));
  }
}

// A file size limit makes the job's writes fail half-way (in a child process,
// which the limit and its signal must not outlive); the child exits 0 when
// the failure is reported.
[[noreturn]] void RunWithAFileSizeLimit(RegetHttpStoreTest& test) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100000, 100000};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const auto job = test.Run();
  const std::string expected = (test.Store() / "a.bin.download").string() + "] cannot write: File too large";
  const bool reported = job->m_HasComplete.load() && job->m_Error.find(expected) != std::string::npos;
  if (!reported) std::fprintf(stderr, "m_Error: %s\n", job->m_Error.c_str());
  std::_Exit(reported && !fs::exists(test.Store() / "a.bin") ? 0 : 1);
}

TEST_F(RegetHttpStoreTest, AWriteThatFailsHalfWayIsReportedWithItsPath) {
  if (kSanitized) GTEST_SKIP() << "the file size limit also stops the sanitizer's own files";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithAFileSizeLimit(*this), ::testing::ExitedWithCode(0), "");
}

// With too little address space for a thread's stack the thread cannot
// start; the job completes at once with the reason. The child exits 0 then.
[[noreturn]] void StartWithoutRoomForAThread() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  const rlimit limit{now + 2 * 1048576, now + 2 * 1048576};  // less than one thread's stack
  ::setrlimit(RLIMIT_AS, &limit);
  auto job = std::make_shared<RegetHttp>("/", "a.bin", 300000);
  job->Download("http://127.0.0.1:9/a.bin", "/nowhere", "a.bin");
  const bool reported =
      job->m_HasComplete.load(std::memory_order_acquire) &&
      job->m_Error.find("RegetHttp: [http://127.0.0.1:9/a.bin] cannot start the download thread: ") == 0;
  if (!reported) std::fprintf(stderr, "m_Error: %s\n", job->m_Error.c_str());
  std::_Exit(reported ? 0 : 1);
}

TEST_F(RegetHttpStoreTest, AJobWhoseThreadCannotStartCompletesWithTheReason) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve address space of their own";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartWithoutRoomForAThread(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
