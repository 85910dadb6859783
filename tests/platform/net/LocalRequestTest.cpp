// Web requests and download objects of local addresses: device files and
// packaged assets, completed asynchronously in the network pass.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "platform/net/DownloadObject.h"
#include "platform/net/WebRequest.h"
#include "tests/testing/AppPackage.h"
#include "tests/testing/TestScene.h"

namespace {

using testing_support::TestScene;

// Queues requests for files on disk and for entries of an app package that SetUp writes, then
// steps the scene once and reads the results. Sending or constructing finishes nothing by itself;
// the frame's network pass completes the request, so one Step is enough and no server takes part.
// Failures of local reads come back through the same flag and error text as network ones.
class LocalRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = scene.PersistentPath() / "app.apk";
    testing_support::AppPackage().Add("assets/BundleDB/files.ini", "{'VerNum':3}").Write(package_);
    std::ofstream(scene.PersistentPath() / "local.txt") << "local body";
  }
  std::string Jar(const std::string& asset) const { return "jar:file://" + package_.string() + "!/assets/" + asset; }

  TestScene scene;
  std::filesystem::path package_;
};

TEST_F(LocalRequestTest, ReadsFilesAndPackagedAssetsOnTheNextFrame) {
  // The path already starts with a slash, so this address has four where the missing-file case has
  // three. Both forms name an absolute path.
  engine::WebRequest file("file:///" + (scene.PersistentPath() / "local.txt").string());
  engine::WebRequest packaged(Jar("BundleDB/files.ini"));
  file.Send();
  packaged.Send();
  EXPECT_FALSE(file.IsDone());
  scene.Step();
  ASSERT_TRUE(file.IsDone());
  EXPECT_EQ(file.Error(), "");
  EXPECT_EQ(file.Text(), "local body");
  EXPECT_FLOAT_EQ(file.Progress(), 1.0f);
  EXPECT_EQ(packaged.Text(), "{'VerNum':3}");

  engine::DownloadObject download(Jar("BundleDB/files.ini"));
  scene.Step();
  EXPECT_TRUE(download.IsDone());
  EXPECT_EQ(download.Text(), "{'VerNum':3}");
}

// An address marked for the network (one that came from a server) is never
// read from the disk, whatever it names.
TEST_F(LocalRequestTest, ANetworkOnlyRequestNeverReadsALocalAddress) {
  const std::string file = "file:///" + (scene.PersistentPath() / "local.txt").string();
  // ftp is neither local nor http, and gets the same refusal as the two addresses that do exist on
  // the disk.
  for (const std::string& url : {file, Jar("BundleDB/files.ini"), std::string("ftp://127.0.0.1/x")}) {
    SCOPED_TRACE(url);
    engine::WebRequest request(url);
    request.SetNetworkOnly();
    request.Send();
    engine::DownloadObject::Options options;
    // The mark has to be an option here because construction already starts the download; the
    // request takes it between construction and Send.
    options.networkOnly = true;
    engine::DownloadObject download(url, options);
    scene.Step();
    for (const auto& [done, failed, error, bytes] :
         {std::tuple(request.IsDone(), request.NetworkFailed(), request.Error(), request.Bytes().size()),
          std::tuple(download.IsDone(), download.Error() != "", download.Error(), download.Bytes().size())}) {
      EXPECT_TRUE(done);
      EXPECT_TRUE(failed);
      EXPECT_EQ(error, "NET: [" + url + "] not an http or https address");
      EXPECT_EQ(bytes, 0u);
    }
  }
}

TEST_F(LocalRequestTest, MissingFilesAndAssetsReportAnErrorText) {
  struct Case {
    std::string url;
    std::string error;
  };
  // `error` is a fragment of the message. A folder counts as a missing file, and an address
  // without "!/" cannot be split into package and entry.
  const std::vector<Case> cases = {
      {"file:///no/such/file", "no such file /no/such/file"},
      {"file:///" + scene.PersistentPath().string(), "no such file"},  // a folder
      {Jar("BundleDB/missing.orbel"), "the package has no assets/BundleDB/missing.orbel"},
      {"jar:file:///no/such.apk!/assets/x", "cannot open the package /no/such.apk"},
      {"jar:file://" + package_.string() + "/assets/x", "needs \"!/\""},
  };
  for (const Case& c : cases) {
    engine::WebRequest request(c.url);
    request.Send();
    scene.Step();
    ASSERT_TRUE(request.IsDone()) << c.url;
    EXPECT_TRUE(request.NetworkFailed()) << c.url;
    EXPECT_NE(request.Error().find(c.error), std::string::npos) << c.url << ": " << request.Error();
    EXPECT_TRUE(request.Bytes().empty());
  }
}

TEST_F(LocalRequestTest, AnAbandonedRequestIsDropped) {
  {
    // Leaving the scope destroys the request after it was queued and before the pass that would
    // complete it.
    engine::WebRequest request(Jar("BundleDB/files.ini"));
    request.Send();
  }
  scene.Step();  // nothing left to complete, nothing touched
  SUCCEED();
}

}  // namespace
