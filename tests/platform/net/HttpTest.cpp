// Network requests against the loopback CDN: the per-frame web request and
// the blocking client of worker threads.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/net/Curl.h"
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

const std::string kBody = "0123456789abcdefghij";

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scene.PersistentPath() / "cdn");
    std::ofstream(scene.PersistentPath() / "cdn" / "file.bin", std::ios::binary) << kBody;
  }

  // Runs frames until the request is done (network time is real time).
  void StepUntilDone(engine::WebRequest& request) {
    for (int i = 0; i < 2000 && !request.IsDone(); ++i) {
      scene.GetEngine().Service<engine::net::NetService>().Wait(10);
      scene.Step();
    }
    ASSERT_TRUE(request.IsDone()) << request.Url();
  }

  TestScene scene;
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
  const std::vector<Case> cases = {
      {"http error", cdn.BaseUrl() + "/file.bin", Fault::Http(404), false, "HTTP 404"},
      {"missing file", cdn.BaseUrl() + "/missing.bin", Fault{}, false, "HTTP 404"},
      {"cut connection", cdn.BaseUrl() + "/file.bin", Fault::Cut(), true, "bytes remaining"},
      {"refused", "http://127.0.0.1:1/file.bin", Fault{}, true, "127.0.0.1"},
      {"time-out", cdn.BaseUrl() + "/file.bin", Fault::Stalled(), true, "timed out"},
  };
  for (const Case& c : cases) {
    cdn.ClearFaults();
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
  auto block = [&](const char* data, std::size_t size) { return received.append(data, size), true; };

  ASSERT_TRUE(client.Get(cdn.BaseUrl() + "/file.bin", 4, headers, block));
  EXPECT_EQ(cdn.LastRange("/file.bin"), "bytes=4-");
  EXPECT_EQ(status, 206);
  EXPECT_EQ(length, static_cast<std::int64_t>(kBody.size() - 4));
  EXPECT_EQ(received, kBody.substr(4));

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
  const auto stopped = client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr,
                                  [](const char*, std::size_t) { return false; });
  EXPECT_EQ(stopped.error, HttpError::Aborted) << stopped.errorText;

  const auto refused = client.Get("http://127.0.0.1:1/x", -1, nullptr, nullptr);
  EXPECT_EQ(refused.error, HttpError::Connection);
  EXPECT_NE(refused.errorText.find("NET: [http://127.0.0.1:1/x]"), std::string::npos) << refused.errorText;

  cdn.SetFault("/file.bin", Fault::Cut());
  const auto cut = client.Get(cdn.BaseUrl() + "/file.bin", -1, nullptr, nullptr);
  EXPECT_EQ(cut.error, HttpError::Connection) << cut.errorText;
  EXPECT_EQ(cut.status, 200);
}

}  // namespace
