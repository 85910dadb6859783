// Nothing escapes the store: links planted in the store (to a folder or a
// file outside) are never followed by the ways a downloaded file reaches the
// store (the engine download's save, the move of a streamed temporary file,
// the resumable job) nor by the manifest write; temporary files live in the
// temporary folder beside the store, so release names ending in ".tmp" are
// safe, and its leftovers are cleared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "launcher/FileMgr.h"
#include "launcher/RegetHttp.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

namespace fs = std::filesystem;
using Launcher::FileMgr;
using Launcher::RegetHttp;
using testing_support::ReadFile;
using testing_support::WriteFile;

enum class Way { Save, MoveIntoStore, ResumableJob };

std::string WayName(const ::testing::TestParamInfo<Way>& info) {
  switch (info.param) {
    case Way::Save: return "EngineSave";
    case Way::MoveIntoStore: return "StreamedMove";
    case Way::ResumableJob: return "ResumableJob";
  }
  return "";
}

class StoreConfinementTest : public ::testing::TestWithParam<Way> {
 protected:
  StoreConfinementTest() : cdn_(scene_.PersistentPath() / "cdn") {
    WriteFile(Outside() / "victim", "outside");
    fs::create_directories(Store());
  }

  fs::path Store() const { return FileMgr::GetLocalSavePath(); }
  fs::path Outside() const { return scene_.PersistentPath() / "outside"; }
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(ReadFile(Outside() / "victim"), "outside");
    EXPECT_EQ(std::distance(fs::directory_iterator(Outside()), fs::directory_iterator()), 1) << "nothing added";
  }

  // Brings `bytes` into the store as the release file `name`, the way under test.
  void Bring(const std::string& name, const std::string& bytes) {
    switch (GetParam()) {
      case Way::Save:
        FileMgr::SaveToLocalFile(Store().string(), "AssetsBundles", name, bytes, static_cast<int>(bytes.size()));
        return;
      case Way::MoveIntoStore: {
        const std::string temp = FileMgr::GetLocalTempPath() + "/streamed";
        WriteFile(temp, bytes);
        FileMgr::MoveIntoStore(temp, "/", name);
        return;
      }
      case Way::ResumableJob: {
        WriteFile(scene_.PersistentPath() / "cdn" / name, bytes);
        auto job = std::make_shared<RegetHttp>("/", name, static_cast<int>(bytes.size()));
        job->Download(cdn_.BaseUrl() + "/" + name, Store().string(), name);
        for (int i = 0; i < 2000 && !job->m_HasComplete.load(std::memory_order_acquire); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(job->m_HasComplete.load(std::memory_order_acquire));
        EXPECT_EQ(job->m_Error, "");
        return;
      }
    }
  }
  void WriteManifest() const {
    FileMgr manifest;
    ASSERT_TRUE(manifest.InitWithString(""));
    manifest.FlushConfig(FileMgr::GetLocalSavePathOfFilesIni());
  }

  testing_support::TestScene scene_;
  testing_support::LoopbackCdn cdn_;
};

TEST_P(StoreConfinementTest, PlantedLinksAreNeverFollowedAndGoWhereAStoreFileOrFolderBelongs) {
  struct Case {
    const char* link;   // planted in the store
    bool toFolder;      // to the outside folder, else to the file in it
    const char* file;   // the release file then brought in
    bool linkGoes;      // the link stands where something is written
  };
  const bool resumable = GetParam() == Way::ResumableJob;
  const Case cases[] = {{"x", true, "x/y.bin", true},
                        {"x", false, "x", true},
                        {"x.tmp", false, "x", false},
                        {"files.ini.tmp", false, "x", false},
                        {"x.download", false, "x", resumable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " then " + c.file);
    fs::remove_all(Store());
    fs::remove_all(scene_.PersistentPath() / "cdn");
    fs::create_directories(Store());
    fs::create_symlink(c.toFolder ? Outside() : Outside() / "victim", Store() / c.link);
    Bring(c.file, "release bytes");
    WriteManifest();
    ExpectOutsideUntouched();
    EXPECT_EQ(ReadFile(Store() / c.file), "release bytes");
    EXPECT_FALSE(fs::is_symlink(Store() / c.file));
    EXPECT_EQ(fs::is_symlink(Store() / c.link), !c.linkGoes);
    EXPECT_FALSE(fs::is_symlink(Store() / "files.ini"));
  }
}

// A hard link to a file outside, or a named pipe, where a file is written
// (the resumable job's partial file, the manifest's spare): replaced by a
// new file of the store, never written through, never waited on.
TEST_P(StoreConfinementTest, HardLinksAndPipesWhereAFileIsWrittenAreReplacedNotWrittenThrough) {
  enum Planted { HardLink, Pipe };
  struct Case {
    const char* what;
    Planted planted;
    std::string place;  // relative to the persistent folder
  };
  const std::string spare = "BundleDB.tmp/" + std::to_string(::getpid()) + "-files.ini.spare";
  const Case cases[] = {{"a hard link at the partial file", HardLink, "BundleDB/x.download"},
                        {"a pipe at the partial file", Pipe, "BundleDB/x.download"},
                        {"a hard link at the manifest's spare", HardLink, spare},
                        {"a pipe at the manifest's spare", Pipe, spare}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Store());
    fs::remove_all(FileMgr::GetLocalTempPath());
    fs::remove_all(scene_.PersistentPath() / "cdn");
    fs::create_directories(Store());
    fs::create_directories(FileMgr::GetLocalTempPath());
    const fs::path place = scene_.PersistentPath() / c.place;
    if (c.planted == HardLink) {
      fs::create_hard_link(Outside() / "victim", place);
    } else {
      ASSERT_EQ(::mkfifo(place.c_str(), 0644), 0);
    }
    Bring("x", "release bytes");
    WriteManifest();
    ExpectOutsideUntouched();
    const bool written = c.place == spare || GetParam() == Way::ResumableJob;  // else it is left alone
    if (written) {
      EXPECT_EQ(fs::hard_link_count(Outside() / "victim"), 1u) << "the link was removed";
    }
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(Store() / "x")));
    EXPECT_EQ(ReadFile(Store() / "x"), "release bytes");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(Store() / "files.ini")));
    FileMgr manifest;
    EXPECT_TRUE(manifest.InitWithString(ReadFile(Store() / "files.ini")));
  }
}

// Anything but a folder at the temporary folder's place would fail every
// save: it is removed when a check starts, a link without being followed.
TEST(StoreTemporaryFolder, AnythingButAFolderAtItsPlaceIsRemoved) {
  testing_support::TestScene scene;
  const fs::path outside = scene.PersistentPath() / "outside";
  WriteFile(outside, "outside");
  const fs::path temp = FileMgr::GetLocalTempPath();
  const std::function<void()> plants[] = {[&] { WriteFile(temp, "a file"); },
                                          [&] { ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0); },
                                          [&] { fs::create_hard_link(outside, temp); },
                                          [&] { fs::create_symlink(outside, temp); }};
  for (std::size_t i = 0; i < std::size(plants); ++i) {
    SCOPED_TRACE(i);
    plants[i]();
    FileMgr::ClearLocalTemp();
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    FileMgr::SaveToLocalFile(FileMgr::GetLocalSavePath(), "AssetsBundles", "x", "saved", 5);
    EXPECT_EQ(ReadFile(FileMgr::GetLocalSavePath() + "/x"), "saved");
    EXPECT_EQ(ReadFile(outside), "outside");
    fs::remove_all(temp);
  }
}

TEST_P(StoreConfinementTest, ReleaseFilesNamedLikeTemporaryFilesKeepTheirBytes) {
  Bring("x.tmp", "the release's x.tmp");
  Bring("files.ini.tmp", "the release's files.ini.tmp");
  Bring("x", "the release's x");
  WriteManifest();
  EXPECT_EQ(ReadFile(Store() / "x.tmp"), "the release's x.tmp");
  EXPECT_EQ(ReadFile(Store() / "files.ini.tmp"), "the release's files.ini.tmp");
  EXPECT_EQ(ReadFile(Store() / "x"), "the release's x");
  EXPECT_THAT(testing_support::LeftoverTemporaryFiles(FileMgr::GetLocalTempPath()), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, StoreConfinementTest,
                         ::testing::Values(Way::Save, Way::MoveIntoStore, Way::ResumableJob), WayName);

TEST(StoreTemporaryFolder, LeftoversAreClearedWithoutFollowingLinks) {
  testing_support::TestScene scene;
  const fs::path outside = scene.PersistentPath() / "outside";
  WriteFile(outside / "victim", "outside");
  const fs::path temp = FileMgr::GetLocalTempPath();
  EXPECT_EQ(temp, scene.PersistentPath() / "BundleDB.tmp");

  FileMgr::ClearLocalTemp();  // no folder yet: nothing to do
  WriteFile(temp / "123-0.tmp", "half a save");
  WriteFile(temp / "folder/deeper", "left");
  fs::create_symlink(outside, temp / "to-folder");
  fs::create_symlink(outside / "victim", temp / "to-file");
  FileMgr::ClearLocalTemp();
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_EQ(ReadFile(outside / "victim"), "outside");

  fs::remove(temp);
  fs::create_symlink(outside, temp);  // the folder itself a link: only the link goes
  FileMgr::ClearLocalTemp();
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
  EXPECT_EQ(ReadFile(outside / "victim"), "outside");
}

}  // namespace
