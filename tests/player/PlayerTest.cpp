// The player on the virtual clock: the sample app's start-up, scripted
// input, and app folders it cannot use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "launcher/LauncherMain.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "player/AppFolder.h"
#include "player/LoadingPanel.h"
#include "player/Player.h"
#include "tests/testing/LogCapture.h"

namespace {

namespace fs = std::filesystem;

fs::path SampleApp() {
  const char* source = std::getenv("STARTSHELL_SOURCE_DIR");
  return fs::path(source ? source : ".") / "examples" / "app";
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogMirror(false);
    data_ = fs::temp_directory_path() / ("startshell-player-test-" + std::to_string(::getpid()));
    fs::remove_all(data_);
  }
  void TearDown() override { fs::remove_all(data_); }

  player::PlayerOptions VirtualRun() {
    player::PlayerOptions options;
    options.virtualTime = true;
    options.stopWhenFinished = true;
    options.maxSeconds = 30;
    return options;
  }

  fs::path data_;
  testing_support::LogCapture logs_;
};

TEST_F(PlayerTest, TheSampleAppStartsUpToFinished) {
  player::Player p(player::LoadAppFolder(SampleApp(), data_), VirtualRun());
  EXPECT_EQ(p.Run(), player::RunOutcome::Finished) << logs_.Dump();
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Exception), 0) << logs_.Dump();
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Error), 0) << logs_.Dump();
  EXPECT_TRUE(logs_.Contains("state: Idle -> CheckGameVersion"));
  EXPECT_TRUE(logs_.Contains("-> Finished"));
  // The loading screen is hidden after the hand-over, so nothing is drawn.
  EXPECT_EQ(player::LoadingPanel::Render(), "");
}

TEST_F(PlayerTest, ThePanelShowsTheBoundScreenAndAnOpenDialog) {
  player::Player p(player::LoadAppFolder(SampleApp(), data_), VirtualRun());
  EXPECT_EQ(player::LoadingPanel::Render(), "");  // not bound yet
  for (int i = 0; i < 4; ++i) p.Step();
  const std::string bound = player::LoadingPanel::Render();
  EXPECT_NE(bound.find("== 检测"), std::string::npos) << bound;
  EXPECT_EQ(bound.find("QuitAlert"), std::string::npos) << bound;
  // The back key opens the quit dialog, which the panel then shows.
  engine::Input::QueueTap(engine::Key::Escape);
  p.Step();
  const std::string open = player::LoadingPanel::Render();
  EXPECT_NE(open.find("QuitAlert"), std::string::npos) << open;
  EXPECT_NE(open.find("[Quit]"), std::string::npos) << open;
}

TEST_F(PlayerTest, AppFoldersItCannotUseGiveClearErrors) {
  const fs::path bad = data_ / "bad-app";
  fs::create_directories(bad);
  EXPECT_THROW(player::LoadAppFolder(bad), engine::IoError);
  std::ofstream(bad / "scene.json") << "{\"objects\": []}";
  std::ofstream(bad / "settings.json") << "{\"platform\": \"Symbian\"}";
  try {
    player::LoadAppFolder(bad, data_ / "data");
    FAIL() << "an unknown platform was accepted";
  } catch (const engine::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Symbian"), std::string::npos) << e.what();
  }
}

}  // namespace
