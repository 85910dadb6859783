// The player on the virtual clock against the sample release served on
// loopback: whole start-ups, scripted input, and app folders it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "examples/SampleRelease.h"
#include "examples/StaticServer.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "player/AppFolder.h"
#include "player/LoadingPanel.h"
#include "player/Player.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogMirror(false);
    examples::WriteSampleCdn(cdnRoot(), server_.BaseUrl(), 1);
    examples::WriteSampleApp(appFolder(), server_.BaseUrl() + "/qh.json");
  }
  fs::path cdnRoot() const { return temp_.Path() / "cdn"; }
  fs::path appFolder() const { return temp_.Path() / "app"; }
  fs::path dataFolder() const { return temp_.Path() / "data"; }

  player::PlayerOptions VirtualRun() const {
    player::PlayerOptions options;
    options.virtualTime = true;
    options.stopWhenFinished = true;
    options.maxSeconds = 60;
    return options;
  }
  player::RunReport Launch() {
    player::Player p(player::LoadAppFolder(appFolder(), dataFolder()), VirtualRun());
    p.Run();
    return p.Report();
  }

  testing_support::TempDir temp_;
  examples::StaticServer server_{(fs::create_directories(temp_.Path() / "cdn"), temp_.Path() / "cdn")};
  testing_support::LogCapture logs_;
};

TEST_F(PlayerTest, AFreshInstallDownloadsTheReleaseAndTheNextLaunchFindsItCurrent) {
  const player::RunReport first = Launch();
  EXPECT_EQ(first.outcome, player::RunOutcome::Finished) << logs_.Dump();
  EXPECT_EQ(first.files, 6) << logs_.Dump();
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Exception), 0) << logs_.Dump();
  // The only error of a first launch: there is no local manifest yet.
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Error), 1) << logs_.Dump();
  EXPECT_EQ(logs_.Count("LoadLocalFilesIni", engine::LogType::Error), 1);

  logs_.Clear();
  const player::RunReport second = Launch();
  EXPECT_EQ(second.outcome, player::RunOutcome::Finished);
  EXPECT_EQ(second.files, 0);
  EXPECT_TRUE(second.versionShortcut) << logs_.Dump();
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Error), 0) << logs_.Dump();
  // The bundles now come from the local store.
  EXPECT_TRUE(logs_.Contains("LLLLLLLLLLLLLoad Loading BgCameraFrom Path  file:///"));
}

TEST_F(PlayerTest, ThePanelShowsTheBoundScreenAndTheBackKeyOpensTheQuitDialog) {
  player::Player p(player::LoadAppFolder(appFolder(), dataFolder()), VirtualRun());
  EXPECT_EQ(player::LoadingPanel::Render(), "");  // not bound yet
  for (int i = 0; i < 200 && player::LoadingPanel::Render().find("== 检测") == std::string::npos; ++i) p.Step();
  const std::string bound = player::LoadingPanel::Render();
  ASSERT_NE(bound.find("== 检测"), std::string::npos) << bound;
  EXPECT_EQ(bound.find("QuitAlert"), std::string::npos) << bound;
  engine::Input::QueueTap(engine::Key::Escape);
  p.Step();
  const std::string open = player::LoadingPanel::Render();
  EXPECT_NE(open.find("QuitAlert"), std::string::npos) << open;
  EXPECT_NE(open.find("[Quit] 退出"), std::string::npos) << open;
}

TEST_F(PlayerTest, AppFoldersItCannotUseGiveClearErrors) {
  const fs::path bad = temp_.Path() / "bad-app";
  fs::create_directories(bad);
  EXPECT_THROW(player::LoadAppFolder(bad), engine::IoError);
  std::ofstream(bad / "scene.json") << "{\"objects\": []}";
  std::ofstream(bad / "settings.json") << "{\"platform\": \"Symbian\"}";
  try {
    player::LoadAppFolder(bad, temp_.Path() / "data");
    FAIL() << "an unknown platform was accepted";
  } catch (const engine::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Symbian"), std::string::npos) << e.what();
  }
}

}  // namespace
