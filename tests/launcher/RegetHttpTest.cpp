// The resumable download job against the loopback CDN.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "launcher/RegetHttp.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/TestScene.h"

namespace {

namespace fs = std::filesystem;
using Launcher::RegetHttp;
using testing_support::Fault;
using testing_support::LoopbackCdn;

// The i / 251 term shifts the 26-letter cycle by one every 251 bytes, so data written at a wrong
// offset shows up in a comparison. Byte 0 is 'a', while byte 1024 gives (7168 + 4) % 26 = 22, a
// 'w'.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// A path that cannot be opened reads as an empty string, just like an empty file.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Missing parent folders are made first, so a test can write into a store it has just removed. The
// temporary stream closes at the end of the statement, so the bytes are in the file before a job
// starts.
void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

class RegetHttpTest : public ::testing::Test {
 protected:
  RegetHttpTest() : cdn(scene.PersistentPath() / "cdn") {}

  void Serve(const std::string& name, const std::string& content) { Write(scene.PersistentPath() / "cdn" / name, content); }
  fs::path Store() const { return scene.PersistentPath() / "BundleDB"; }

  // Runs one job to completion and returns it.
  std::shared_ptr<RegetHttp> Run(const std::string& name, int expected, bool stopAtOnce = false) {
    auto job = std::make_shared<RegetHttp>("/", name, expected);
    job->Download(cdn.BaseUrl() + "/" + name, Store().string(), name);
    if (stopAtOnce) job->Close();
    Wait(*job);
    return job;
  }
  // Polls for at least ten seconds (2000 times 5 ms) before failing. ASSERT_TRUE needs a void
  // function and leaves only this one, so after a timeout the calling test still runs on.
  static void Wait(const RegetHttp& job) {
    for (int i = 0; i < 2000 && !job.m_HasComplete.load(std::memory_order_acquire); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(job.m_HasComplete.load(std::memory_order_acquire));
  }

  // Must stay declared before cdn, whose constructor argument is a path taken from scene.
  testing_support::TestScene scene;
  LoopbackCdn cdn;
};

TEST_F(RegetHttpTest, ResumesFromThePartialFileWithARangeRequest) {
  const std::string body = Pattern(5000);
  Serve("a.bin", body);
  struct Case {
    std::size_t have;
    const char* range;
  };
  // An empty partial file still leads to a range request, from byte 0. With 1234 bytes in place,
  // only the other 3766 are asked for.
  for (const Case& c : {Case{0, "bytes=0-"}, Case{1234, "bytes=1234-"}}) {
    fs::remove_all(Store());
    Write(Store() / "a.bin.download", body.substr(0, c.have));
    auto job = Run("a.bin", 5000);
    EXPECT_EQ(cdn.LastRange("/a.bin"), c.range);
    EXPECT_EQ(Read(Store() / "a.bin"), body);
    EXPECT_FALSE(fs::exists(Store() / "a.bin.download"));
    // The length counts the whole file, including the 1234 bytes that were there before the job.
    EXPECT_EQ(job->m_Length.load(), 5000);
    EXPECT_EQ(job->m_Progress.load(), 100.0f);
  }
}

TEST_F(RegetHttpTest, APartialFileAsLongAsExpectedNeedsNoRequest) {
  // These are exactly the 12 bytes the job is told to expect. It goes by the length alone and
  // renames the file, so m_Length stays 0.
  Write(Store() / "a.bin.download", "already here");
  auto job = Run("a.bin", 12);
  EXPECT_EQ(cdn.Requests(), 0);
  EXPECT_EQ(Read(Store() / "a.bin"), "already here");
  EXPECT_EQ(job->m_Length.load(), 0);
  EXPECT_EQ(job->m_Progress.load(), 100.0f);
}

TEST_F(RegetHttpTest, TheWholeFileInsteadOfTheRangeStartsAgainFromByteZero) {
  const std::string body = Pattern(3000);
  Serve("a.bin", body);
  cdn.SetFault("/a.bin", Fault::WholeFileForRanges());
  // These 18 bytes are not a prefix of the body. Appending the full reply to them would give 3018
  // bytes with a wrong start.
  Write(Store() / "a.bin.download", "stale partial data");
  auto job = Run("a.bin", 3000);
  EXPECT_EQ(Read(Store() / "a.bin"), body);
  EXPECT_EQ(job->m_Length.load(), 3000);
}

TEST_F(RegetHttpTest, EveryLengthEndsAtExactlyOneHundredAndTheRename) {
  // The sizes lie on and around the 1024-byte read; 1048577 is 1024 full reads and one byte more.
  for (std::size_t size : {1u, 1023u, 1024u, 1025u, 1048577u}) {
    fs::remove_all(Store());
    const std::string body = Pattern(size);
    Serve("a.bin", body);
    auto job = Run("a.bin", static_cast<int>(size));
    EXPECT_EQ(job->m_Progress.load(), 100.0f) << size;
    EXPECT_EQ(Read(Store() / "a.bin"), body) << size;
  }
}

TEST_F(RegetHttpTest, FailuresLeaveThePartialFileAndNoFinalFile) {
  const std::string body = Pattern(3 * 1048576 + 100);
  Serve("a.bin", body);
  struct Case {
    const char* what;
    Fault fault;
  };
  for (const Case& c : {Case{"http error", Fault::Http(503)}, Case{"body cut short", Fault::Cut()}}) {
    fs::remove_all(Store());
    // A true prefix of the body, so the comparison below holds for kept and newly received bytes
    // alike, and an error page written into the file would break it.
    Write(Store() / "a.bin.download", body.substr(0, 10));
    cdn.SetFault("/a.bin", c.fault);
    Run("a.bin", static_cast<int>(body.size()));
    EXPECT_FALSE(fs::exists(Store() / "a.bin")) << c.what;
    const std::string partial = Read(Store() / "a.bin.download");
    EXPECT_EQ(partial, body.substr(0, partial.size())) << c.what;  // only what arrived, in place
    EXPECT_LT(partial.size(), body.size()) << c.what;
  }
  // Neither failure may be logged as an error.
  EXPECT_EQ(scene.Logs().CountOfType(engine::LogType::Error), 0);
}

TEST_F(RegetHttpTest, AStopKeepsWhatWasReadAndDoesNotRename) {
  Serve("a.bin", Pattern(100000));
  cdn.SetFault("/a.bin", Fault::Stalled());
  auto job = std::make_shared<RegetHttp>("/", "a.bin", 100000);
  job->Download(cdn.BaseUrl() + "/a.bin", Store().string(), "a.bin");
  while (cdn.Requests("/a.bin") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Close comes before Release, so the job is already stopped when the stalled reply moves on.
  job->Close();
  cdn.Release();
  Wait(*job);
  EXPECT_FALSE(fs::exists(Store() / "a.bin"));
  // The expected size is tied to the job's read size and changes with it.
  EXPECT_EQ(Read(Store() / "a.bin.download"), Pattern(100000).substr(0, 1024));  // the one read after the reply
}

TEST_F(RegetHttpTest, FoldersAndNamesThatLeaveTheStore) {
  Serve("dir/sub/a.bin", "abc");
  Run("dir/sub/a.bin", 3);
  EXPECT_EQ(Read(Store() / "dir" / "sub" / "a.bin"), "abc");
  Serve("d/b.bin", "xyz");  // a one-letter folder is made too
  Run("d/b.bin", 3);
  EXPECT_EQ(Read(Store() / "d" / "b.bin"), "xyz");

  // The name resolves to the folder above the store, where the checks below look. The refused job
  // must still complete, or its waiters would hang.
  auto escaping = Run("../outside.bin", 3);
  EXPECT_TRUE(escaping->m_HasComplete.load());
  EXPECT_FALSE(fs::exists(scene.PersistentPath() / "outside.bin.download"));
  EXPECT_FALSE(fs::exists(scene.PersistentPath() / "outside.bin"));
}

// Redirects are followed as in engine mode: to http and https addresses only.
TEST_F(RegetHttpTest, FollowsRedirectsToHttpAddressesOnly) {
  const std::string body = Pattern(5000);
  Serve("a.bin", body);
  // Differs from the target's content, so storing this body instead of following the redirect
  // would fail the comparison.
  Serve("moved.bin", "placeholder");
  struct Case {
    const char* what;
    std::string location;
    bool stored;
  };
  const Case cases[] = {{"to the file", cdn.BaseUrl() + "/a.bin", true},
                        {"to a local file", "file:///etc/hostname", false},
                        {"to an ftp address", "ftp://127.0.0.1/a.bin", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the file stored by the first case would still be there when the refused
    // redirects are checked.
    fs::remove_all(Store());
    cdn.SetFault("/moved.bin", Fault::RedirectTo(c.location));
    auto job = std::make_shared<RegetHttp>("/", "moved.bin", 5000);
    job->Download(cdn.BaseUrl() + "/moved.bin", Store().string(), "moved.bin");
    Wait(*job);
    EXPECT_EQ(fs::exists(Store() / "moved.bin"), c.stored);
    if (c.stored) {
      EXPECT_EQ(Read(Store() / "moved.bin"), body);
      EXPECT_EQ(job->m_Length.load(), 5000);
    } else {
      EXPECT_EQ(Read(Store() / "moved.bin.download"), "") << "nothing from the other address";
    }
  }
}

}  // namespace
