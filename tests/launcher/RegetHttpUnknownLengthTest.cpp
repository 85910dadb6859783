// The resumable download job against replies that carry no content length
// (chunked, or ended by closing the connection): such a file counts as
// complete only once its body was read to its end.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/RegetHttp.h"
#include "platform/engine/Log.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Launcher::RegetHttp;
using namespace std::chrono_literals;

constexpr std::size_t kPiece = 64 * 1024;
constexpr auto kGenerousWait = 20s;  // loopback transfers take milliseconds; this only bounds a failure

std::string Body() {
  std::string body(3 * 1048576 + 100, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 13 + i / 4099) % 26);
  return body;
}

// A loopback server with one body and four ways to send it without a length:
// "/chunked", "/closed" (ended by closing the connection), "/chunked-cut"
// (half of it, then the connection closes) and "/chunked-held" (a first
// piece, then the rest once released).
class NoLengthServer {
 public:
  explicit NoLengthServer(std::string body) : body_(std::move(body)) {
    server_.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        return Send(sink, 0, body_.size(), true);
      });
    });
    server_.Get("/closed", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        return Send(sink, 0, body_.size(), true);
      });
    });
    server_.Get("/chunked-cut", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        Send(sink, 0, body_.size() / 2, false);
        return false;  // closes the connection without the last chunk
      });
    });
    server_.Get("/chunked-held", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        Send(sink, 0, kPiece, false);
        {
          std::unique_lock lock(mutex_);
          firstPieceSent_ = true;
          changed_.notify_all();
          changed_.wait_for(lock, kGenerousWait, [this] { return released_; });
        }
        return Send(sink, kPiece, body_.size(), true);
      });
    });
    // One request per connection, so that a body without a length ends with its connection at once.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("NoLengthServer: cannot bind a loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~NoLengthServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  NoLengthServer(const NoLengthServer&) = delete;
  NoLengthServer& operator=(const NoLengthServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool WaitForFirstPiece() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGenerousWait, [this] { return firstPieceSent_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  bool Send(httplib::DataSink& sink, std::size_t from, std::size_t to, bool end) {
    for (std::size_t at = from; at < to; at += kPiece) {
      if (!sink.write(body_.data() + at, std::min(kPiece, to - at))) return false;
    }
    if (end) sink.done();
    return true;
  }

  std::string body_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool firstPieceSent_ = false;
  bool released_ = false;
};

class RegetHttpUnknownLengthTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::SetLogMirror(false); }

  std::shared_ptr<RegetHttp> Start(const std::string& path) {
    auto job = std::make_shared<RegetHttp>("/", "a.bin", static_cast<int>(body_.size()));
    job->Download(server_.Url(path), Store().string(), "a.bin");
    return job;
  }
  static bool Completes(const RegetHttp& job) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (!job.m_HasComplete.load(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  fs::path Store() const { return temp_.Path() / "BundleDB"; }
  fs::path Final() const { return Store() / "a.bin"; }
  fs::path Partial() const { return Store() / ("a.bin" + RegetHttp::EXTENNAME); }
  // The partial file holds a leading part of the body, and not all of it.
  void ExpectOnlyALeadingPart() const {
    EXPECT_FALSE(fs::exists(Final()));
    const std::string partial = testing_support::ReadFile(Partial());
    EXPECT_LT(partial.size(), body_.size());
    EXPECT_EQ(partial, body_.substr(0, partial.size()));
  }

  testing_support::TempDir temp_;
  const std::string body_ = Body();
  NoLengthServer server_{body_};
};

TEST_F(RegetHttpUnknownLengthTest, ABodyReadToItsEndIsComplete) {
  for (const char* path : {"/chunked", "/closed"}) {
    SCOPED_TRACE(path);
    fs::remove_all(Store());
    auto job = Start(path);
    ASSERT_TRUE(Completes(*job));
    EXPECT_EQ(testing_support::ReadFile(Final()), body_);
    EXPECT_FALSE(fs::exists(Partial()));
    EXPECT_EQ(job->m_Length.load(), static_cast<int>(body_.size()));
    EXPECT_EQ(job->m_Progress.load(), 100.0f);
  }
}

TEST_F(RegetHttpUnknownLengthTest, AChunkedBodyCutShortIsNotComplete) {
  auto job = Start("/chunked-cut");
  ASSERT_TRUE(Completes(*job));
  ExpectOnlyALeadingPart();
  EXPECT_LT(job->m_Progress.load(), 100.0f);
}

TEST_F(RegetHttpUnknownLengthTest, AStopBeforeTheEndIsNotComplete) {
  auto job = Start("/chunked-held");
  ASSERT_TRUE(server_.WaitForFirstPiece());
  job->Close();
  server_.Release();
  ASSERT_TRUE(Completes(*job));
  ExpectOnlyALeadingPart();
}

}  // namespace
