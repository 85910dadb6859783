// Network requests against the loopback CDN: the per-frame web request and
// the blocking client of worker threads.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <stdexcept>

#include "platform/crypto/Md5.h"
#include "platform/engine/Engine.h"
#include "platform/net/Curl.h"
#include "platform/net/DownloadObject.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetService.h"
#include "platform/net/WebRequest.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::net::HttpClient;
using engine::net::HttpError;
using testing_support::Fault;
using testing_support::LoopbackCdn;
using testing_support::TestScene;

// Runs real transfers against a loopback server that serves the `cdn` folder under the scene's
// persistent path, where SetUp puts kBody as file.bin. WebRequest and DownloadObject advance with
// frames, so StepUntilDone alternates network waits and scene steps until they finish. HttpClient
// needs no frames: Get returns once the transfer is over, having passed headers and data to its
// callbacks. Tests set faults by path to change how the server answers, and a fault stays in force
// until it is replaced or cleared.
const std::string kBody = "0123456789abcdefghij";

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scene.PersistentPath() / "cdn");
    std::ofstream(scene.PersistentPath() / "cdn" / "file.bin", std::ios::binary) << kBody;
  }

  // Runs frames until the request is done (network time is real time).
  template <class Request>
  void StepUntilDone(Request& request) {
    for (int i = 0; i < 2000 && !request.IsDone(); ++i) {
      scene.GetEngine().Service<engine::net::NetService>().Wait(10);
      scene.Step();
    }
    // A fatal assertion returns from this helper alone; the calling test carries on and checks a
    // request that may be unfinished. The 2000 turns above keep such a request from hanging the
    // run.
    ASSERT_TRUE(request.IsDone()) << request.Url();
  }

  TestScene scene;
  // Declared after scene because its initialiser asks scene for the path; it is therefore also
  // destroyed first.
  LoopbackCdn cdn{scene.PersistentPath() / "cdn"};
};

TEST_F(HttpTest, AWebRequestGetsTheBody) {
  engine::WebRequest request(cdn.BaseUrl() + "/file.bin");
  request.SetTimeoutSeconds(4);
  StepUntilDone(request.Send());
  EXPECT_EQ(request.Error(), "");
  EXPECT_EQ(request.Status(), 200);
  EXPECT_EQ(request.Text(), kBody);
  EXPECT_FLOAT_EQ(request.Progress(), 1.0f);
}

TEST_F(HttpTest, FailuresSetTheRightFlagAndATextToActOn) {
  struct Case {
    const char* what;
    std::string url;
    Fault fault;
    bool network;
    std::string text;
  };
  // `network` chooses the flag expected: a 404 is an HTTP failure, whether forced by a fault or
  // caused by a file that was not written, while cut, refused and timed-out connections are
  // network failures. `text` is a fragment looked for in the error, not the whole message.
  const std::vector<Case> cases = {
      {"http error", cdn.BaseUrl() + "/file.bin", Fault::Http(404), false, "HTTP 404"},
      {"missing file", cdn.BaseUrl() + "/missing.bin", Fault{}, false, "HTTP 404"},
      {"cut connection", cdn.BaseUrl() + "/file.bin", Fault::Cut(), true, "bytes remaining"},
      {"refused", "http://127.0.0.1:1/file.bin", Fault{}, true, "127.0.0.1"},
      {"time-out", cdn.BaseUrl() + "/file.bin", Fault::Stalled(), true, "timed out"},
  };
  for (const Case& c : cases) {
    cdn.ClearFaults();
    // The fault goes on /file.bin in every case, so it plays no part where another address is
    // asked. Clearing first keeps the previous case's fault away from this one.
    cdn.SetFault("/file.bin", c.fault);
    engine::WebRequest request(c.url);
    request.SetTimeoutSeconds(1);
    StepUntilDone(request.Send());
    EXPECT_EQ(request.NetworkFailed(), c.network) << c.what;
    EXPECT_EQ(request.HttpFailed(), !c.network) << c.what;
    EXPECT_NE(request.Error().find(c.text), std::string::npos) << c.what << ": " << request.Error();
  }
  cdn.Release();
}

TEST_F(HttpTest, HttpsVerifiesTheServerCertificate) {
  const testing_support::TlsFiles tls = testing_support::MakeTestCertificate(scene.PersistentPath() / "tls");
  LoopbackCdn secure(scene.PersistentPath() / "cdn", &tls);
  engine::WebRequest untrusted(secure.BaseUrl() + "/file.bin");
  StepUntilDone(untrusted.Send());
  EXPECT_TRUE(untrusted.NetworkFailed());
  EXPECT_NE(untrusted.Error().find("certificate"), std::string::npos) << untrusted.Error();

  // The first request has already failed by now, so the two results differ through this setting
  // alone: the server and the file are the same.
  engine::net::SetTrustedAuthorities(tls.certificate.string());
  engine::WebRequest trusted(secure.BaseUrl() + "/file.bin");
  StepUntilDone(trusted.Send());
  engine::net::SetTrustedAuthorities("");
  EXPECT_EQ(trusted.Error(), "");
  EXPECT_EQ(trusted.Text(), kBody);
}

TEST_F(HttpTest, TheBlockingClientAsksForRangesAndReportsWhatCame) {
  HttpClient client;
  std::string received;
  long status = 0;
  std::int64_t length = 0;
  auto headers = [&](long s, std::int64_t l) { status = s, length = l; };
  // The comma operator makes the lambda return true after appending; true asks for more data,
  // false stops the transfer.
  auto block = [&](const char* data, std::size_t size) { return received.append(data, size), true; };

  ASSERT_TRUE(client.Get(cdn.BaseUrl() + "/file.bin", 4, headers, block));
  EXPECT_EQ(cdn.LastRange("/file.bin"), "bytes=4-");
  EXPECT_EQ(status, 206);
  // The length reported is that of the part sent: 20 - 4 = 16 bytes, from "4" to "j".
  EXPECT_EQ(length, static_cast<std::int64_t>(kBody.size() - 4));
  EXPECT_EQ(received, kBody.substr(4));

  // A server may ignore the range and send the whole file. The client then passes on all 20 bytes
  // from the start, so a caller resuming at byte 4 has to tell 200 from 206 before it appends.
  cdn.SetFault("/file.bin", Fault::WholeFileForRanges());
  received.clear();
  ASSERT_TRUE(client.Get(cdn.BaseUrl() + "/file.bin", 4, headers, block));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(received, kBody);

  const auto head = client.Head(cdn.BaseUrl() + "/file.bin");
  EXPECT_EQ(head.contentLength, static_cast<std::int64_t>(kBody.size()));
}

TEST_F(HttpTest, TheBlockingClientStopsAndFailsWithAReason) {
  HttpClient client;
  // An offset of -1 fetches the file from its start, and either callback may be null. Returning
  // false ends in Aborted, which keeps a caller's own stop apart from a Connection failure.
  const auto stopped = client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr,
                                  [](const char*, std::size_t) { return false; });
  EXPECT_EQ(stopped.error, HttpError::Aborted) << stopped.errorText;

  const auto refused = client.Get("http://127.0.0.1:1/x", -1, nullptr, nullptr);
  EXPECT_EQ(refused.error, HttpError::Connection);
  EXPECT_NE(refused.errorText.find("NET: [http://127.0.0.1:1/x]"), std::string::npos) << refused.errorText;

  cdn.SetFault("/file.bin", Fault::Cut());
  const auto cut = client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr, nullptr);
  EXPECT_EQ(cut.error, HttpError::Connection) << cut.errorText;
  // The status had arrived before the cut, so 200 alone does not mean a complete body; `error` has
  // to be checked too.
  EXPECT_EQ(cut.status, 200);
}

// A reply may announce any length: more than 2^31 - 1 bytes fails before
// anything is allocated, in the download object and the web request alike,
// and the service goes on serving later downloads.
TEST_F(HttpTest, AReplyAnnouncingTooLongABodyFailsAndLaterDownloadsComplete) {
  cdn.SetFault("/huge.bin", Fault::Announce(50'000'000'000LL));
  std::ofstream(scene.PersistentPath() / "cdn" / "huge.bin") << "x";
  // Constructing a DownloadObject starts it; there is no Send to call, unlike WebRequest.
  auto download = std::make_unique<engine::DownloadObject>(cdn.BaseUrl() + "/huge.bin");
  StepUntilDone(*download);
  EXPECT_NE(download->Error().find("longer than the 2147483647 bytes"), std::string::npos) << download->Error();
  engine::WebRequest request(cdn.BaseUrl() + "/huge.bin");
  StepUntilDone(request.Send());
  EXPECT_TRUE(request.NetworkFailed());
  EXPECT_NE(request.Error().find("longer than the 2147483647 bytes"), std::string::npos) << request.Error();

  engine::DownloadObject later(cdn.BaseUrl() + "/file.bin");
  StepUntilDone(later);
  EXPECT_EQ(later.Error(), "");
  EXPECT_EQ(later.Text(), kBody);
}

// Memory for a body is reserved ahead at most to the size the caller expects,
// whatever length the reply announces.
TEST_F(HttpTest, TheBodyIsReservedAtMostToTheExpectedSize) {
  // 2,000,000,000 stays below the limit of 2147483647, so the length is accepted and expectedSize
  // is what holds the reservation down.
  cdn.SetFault("/file.bin", Fault::Announce(2'000'000'000LL));
  engine::DownloadObject::Options options;
  options.expectedSize = 1000;
  engine::DownloadObject download(cdn.BaseUrl() + "/file.bin", options);
  StepUntilDone(download);
  EXPECT_NE(download.Error(), "") << "the body was cut short";
  EXPECT_EQ(download.BytesReceived(), 10);
  EXPECT_LE(download.Bytes().capacity(), 1000u);
}

// A body streamed into a file: the file holds it and the MD5 is of what lies
// in it, for a small body (hashed as written) and a large one (read back
// behind the writer); a file that does not take it makes a write failure.
TEST_F(HttpTest, ABodyStreamedIntoAFile) {
  std::string large(3 * 1048576 + 17, '\0');
  // The second term breaks the 256-byte period of i * 31: byte 0 is 0 but byte 4096 is 1, so a
  // block written at the wrong place changes the content.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 + i / 4093);
  std::ofstream(scene.PersistentPath() / "cdn" / "large.bin", std::ios::binary) << large;
  const std::string path = (scene.PersistentPath() / "body").string();
  struct Case {
    const char* what;
    const char* served;
    const std::string& body;
    std::string file;
    bool fails;
  };
  // /dev/full opens normally and refuses writes with a no-space error, so this case gets past the
  // open and fails during the transfer.
  const Case cases[] = {{"a small body", "/file.bin", kBody, path, false},
                        {"a large body", "/large.bin", large, path, false},
                        {"a full device", "/large.bin", large, "/dev/full", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::DownloadObject::Options options;
    // Opened for reading too, since a large body is read back for its MD5. O_TRUNC empties the
    // path that the first two cases share.
    options.bodyFile = ::open(c.file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    options.bodyFileName = c.file;
    ASSERT_GE(options.bodyFile, 0);
    engine::DownloadObject download(cdn.BaseUrl() + c.served, options);
    StepUntilDone(download);
    EXPECT_EQ(download.WriteFailed(), c.fails);
    EXPECT_TRUE(download.Bytes().empty());
    if (c.fails) {
      EXPECT_NE(download.Error().find("[/dev/full] cannot write"), std::string::npos) << download.Error();
      continue;
    }
    EXPECT_EQ(download.Error(), "");
    EXPECT_EQ(download.BytesReceived(), static_cast<std::int64_t>(c.body.size()));
    EXPECT_EQ(download.BodyMd5(), engine::crypto::Md5Hex(c.body));
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.body);
  }
}

// An exception in the caller's callback stops that transfer with its reason
// instead of crossing libcurl's frames; the client serves the next request.
TEST_F(HttpTest, TheBlockingClientTurnsAThrowingCallbackAndTooLongARepliesIntoErrors) {
  HttpClient client;
  // The explicit bool is needed: a body that just throws would give the lambda a void result,
  // which cannot serve as this callback.
  const auto thrown = client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr, [](const char*, std::size_t) -> bool {
    throw std::runtime_error("the disk is gone");
  });
  EXPECT_FALSE(thrown);
  EXPECT_NE(thrown.errorText.find("the disk is gone"), std::string::npos) << thrown.errorText;
  const auto headersThrown = client.Get(cdn.BaseUrl() + "/file.bin", -1,
                                        [](long, std::int64_t) { throw std::runtime_error("no room"); }, nullptr);
  EXPECT_NE(headersThrown.errorText.find("no room"), std::string::npos) << headersThrown.errorText;

  cdn.SetFault("/file.bin", Fault::Announce(50'000'000'000LL));
  const auto huge = client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr, nullptr);
  EXPECT_FALSE(huge);
  EXPECT_NE(huge.errorText.find("longer than the 2147483647 bytes"), std::string::npos) << huge.errorText;

  // The announced length would still apply to this path. With it gone, the client that has failed
  // three times delivers a full body.
  cdn.ClearFaults();
  std::string received;
  EXPECT_TRUE(client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr,
                         [&](const char* data, std::size_t size) { return received.append(data, size), true; }));
  EXPECT_EQ(received, kBody);
}

}  // namespace
