// The player on the virtual clock against the sample release served on
// loopback: whole start-ups, scripted input, and app folders it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "examples/SampleRelease.h"
#include "examples/StaticServer.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetService.h"
#include "platform/ui/Button.h"
#include "player/AppFolder.h"
#include "player/LoadingPanel.h"
#include "player/Player.h"
#include "tests/player/StepUntil.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/TempDir.h"

namespace {

using testing_support::StepUntil;

namespace fs = std::filesystem;

// Gives each test its own temporary folder with a sample release, a loopback server for it and an
// app folder pointing at that server. Tests either launch a player to its end and read its report,
// or step one by hand, feed it input and look at the rendered panel. The app, the served files and
// the local store are separate subfolders, so several players in one test can share a store or be
// given different ones. Log lines gather in one capture for the whole test, which is why counts
// are taken after a Clear where earlier lines would disturb them.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogMirror(false);
    // The release is written here and not before the server starts, because its content takes the
    // server's base URL.
    examples::WriteSampleCdn(cdnRoot(), server_.BaseUrl(), 1);
    examples::WriteSampleApp(appFolder(), server_.BaseUrl() + "/qh.json");
  }
  fs::path cdnRoot() const { return temp_.Path() / "cdn"; }
  fs::path appFolder() const { return temp_.Path() / "app"; }
  fs::path dataFolder() const { return temp_.Path() / "data"; }

  player::PlayerOptions VirtualRun() const {
    player::PlayerOptions options;
    options.clock = player::ClockMode::Virtual;
    options.stopWhenFinished = true;
    // A run that never finishes ends as TimedOut at this limit; the declined download below relies
    // on that.
    options.maxSeconds = 60;
    return options;
  }
  static bool PanelShows(const std::string& text) {
    return player::LoadingPanel::Render().find(text) != std::string::npos;
  }
  // Each call builds a new player on the same data folder and destroys it on return, so a second
  // call acts as a restart of the app: only what the first one left on disk carries over.
  player::RunReport Launch() {
    player::Player p(player::LoadAppFolder(appFolder(), dataFolder()), VirtualRun());
    p.Run();
    return p.Report();
  }

  // Members are built in this order and destroyed in reverse: the server needs the folder's path,
  // and the folder must outlive the server.
  testing_support::TempDir temp_;
  // The comma expression creates the folder first and then yields its path, so the server is never
  // constructed on a missing folder.
  examples::StaticServer server_{(fs::create_directories(temp_.Path() / "cdn"), temp_.Path() / "cdn")};
  testing_support::LogCapture logs_;
};

TEST_F(PlayerTest, AFreshInstallDownloadsTheReleaseAndTheNextLaunchFindsItCurrent) {
  const player::RunReport first = Launch();
  EXPECT_EQ(first.outcome, player::RunOutcome::Finished) << logs_.Dump();
  EXPECT_EQ(first.files, 8) << logs_.Dump();
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Exception), 0) << logs_.Dump();
  // The errors of a first launch: there is no local manifest yet, and the
  // sample store refuses the game module's second purchase.
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Error), 2) << logs_.Dump();
  EXPECT_EQ(logs_.Count("LoadLocalFilesIni", engine::LogType::Error), 1);
  EXPECT_EQ(logs_.Count("Purchase failed - Product: 'gems600'", engine::LogType::Error), 1);

  // Without this the second launch's error count would include the first launch's two.
  logs_.Clear();
  const player::RunReport second = Launch();
  EXPECT_EQ(second.outcome, player::RunOutcome::Finished);
  EXPECT_EQ(second.files, 0);
  EXPECT_TRUE(second.versionShortcut) << logs_.Dump();
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Error), 1) << logs_.Dump();  // the refused purchase
  // The bundles now come from the local store.
  EXPECT_TRUE(logs_.Contains("LLLLLLLLLLLLLoad Loading BgCameraFrom Path  file:///"));
}

TEST_F(PlayerTest, ThePanelShowsTheBoundScreenAndTheBackKeyOpensTheQuitDialog) {
  player::Player p(player::LoadAppFolder(appFolder(), dataFolder()), VirtualRun());
  EXPECT_EQ(player::LoadingPanel::Render(), "");  // not bound yet
  // The bound of 200 steps turns a screen that never binds into a failed assertion below instead
  // of an endless loop.
  for (int i = 0; i < 200 && player::LoadingPanel::Render().find("== 检测") == std::string::npos; ++i) p.Step();
  const std::string bound = player::LoadingPanel::Render();
  ASSERT_NE(bound.find("== 检测"), std::string::npos) << bound;
  EXPECT_EQ(bound.find("QuitAlert"), std::string::npos) << bound;
  // The tap is queued before the step, which is what delivers it to the launcher.
  engine::Input::QueueTap(engine::Key::Escape);
  p.Step();
  const std::string open = player::LoadingPanel::Render();
  EXPECT_NE(open.find("QuitAlert"), std::string::npos) << open;
  EXPECT_NE(open.find("[Quit] 退出"), std::string::npos) << open;
}

TEST_F(PlayerTest, PressClicksTheButtonAtAPathAndSaysWhyWhenItCannot) {
  player::Player p(player::LoadAppFolder(appFolder(), dataFolder()), VirtualRun());
  ASSERT_TRUE(StepUntil(p, [] { return PanelShows("== 检测"); })) << logs_.Dump();
  struct Miss {
    const char* path;
    const char* reason;
  };
  const Miss misses[] = {
      {"launcherui/QuitAlert/Quit", "no active object"},  // its dialog is hidden
      {"launcherui/NoSuchNode", "no active object"},
      {"launcherui/Loading/Text", "has no button"},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.path);
    // Cleared for each row, so the single entry expected below is the warning of this press alone.
    logs_.Clear();
    EXPECT_FALSE(p.Press(m.path));
    ASSERT_EQ(logs_.Entries().size(), 1u) << logs_.Dump();
    const testing_support::LogEntry& line = logs_.Entries()[0];
    EXPECT_EQ(line.type, engine::LogType::Warning);
    EXPECT_TRUE(line.message.starts_with(std::string("PLAYER: [") + m.path + "] ")) << line.message;
    EXPECT_NE(line.message.find(m.reason), std::string::npos) << line.message;
  }

  engine::Input::QueueTap(engine::Key::Escape);
  p.Step();
  ASSERT_TRUE(PanelShows("QuitAlert"));
  // The result of Find is dereferenced unchecked, so the dialog must be open by now; the assertion
  // above stops the test if it is not.
  engine::Button& quit = *engine::SceneObject::Find("launcherui/QuitAlert/Quit")->Get<engine::Button>();
  // A button that is found but not interactable is a third kind of miss: Press returns false, logs
  // a warning, and no quit is requested.
  quit.interactable = false;
  EXPECT_FALSE(p.Press("launcherui/QuitAlert/Quit"));
  EXPECT_EQ(logs_.Count("ignored the press", engine::LogType::Warning), 1);
  EXPECT_FALSE(engine::Application::QuitRequested());
  quit.interactable = true;

  EXPECT_TRUE(p.Press("launcherui/QuitAlert/Cancel"));
  EXPECT_FALSE(PanelShows("QuitAlert")) << "the dialog's own button closed it";
  // Cancel has closed the dialog, so it must be opened again before Quit can be pressed.
  engine::Input::QueueTap(engine::Key::Escape);
  p.Step();
  EXPECT_TRUE(p.Press("launcherui/QuitAlert/Quit"));
  EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(PlayerTest, OnACellularNetworkTheDownloadWaitsForTheAnswerToTheQuestion) {
  for (const char* button : {"Keepon", "Cancel"}) {
    SCOPED_TRACE(button);
    const bool keepOn = std::string(button) == "Keepon";
    // Each answer gets its own store, "data-Keepon" or "data-Cancel"; with a shared one, the
    // second pass would find the release already downloaded by the first.
    player::AppFolder app = player::LoadAppFolder(appFolder(), temp_.Path() / (std::string("data-") + button));
    // The setting is changed on the loaded app before the player is built from it.
    app.settings.network = engine::NetworkReachability::Cellular;
    player::Player p(app, VirtualRun());
    ASSERT_TRUE(StepUntil(p, [] { return PanelShows("+-- NetWorkAlert"); })) << logs_.Dump();
    EXPECT_TRUE(PanelShows("[Alert] 当前为流量模式，是否下载补丁？ \n补丁大小："))
        << player::LoadingPanel::Render();
    EXPECT_TRUE(PanelShows("[Keepon]"));
    EXPECT_TRUE(PanelShows("[Cancel]"));
    ASSERT_TRUE(p.Press(std::string("launcherui/NetWorkAlert/") + button));
    // Run carries on with the player that was stepped up to the question and has just been given
    // its answer.
    const player::RunOutcome outcome = p.Run();
    const player::RunReport report = p.Report();
    if (keepOn) {
      EXPECT_EQ(outcome, player::RunOutcome::Finished) << logs_.Dump();
      EXPECT_GT(report.files, 0) << "the release is downloaded";
      continue;
    }
    // After Cancel the launcher rests in Idle and never finishes, so the run goes on to the 60 s
    // of VirtualRun.
    EXPECT_EQ(outcome, player::RunOutcome::TimedOut);
    EXPECT_EQ(report.files, 0) << "nothing is downloaded";
    EXPECT_EQ(report.state, "Idle");
    const std::string panel = player::LoadingPanel::Render();
    EXPECT_NE(panel.find("[Alert] 当前为流量模式"), std::string::npos) << panel;
    EXPECT_NE(panel.find("[Alert2] 已取消下载"), std::string::npos) << panel;
    // The question's text stays on the panel beside the notice, but both buttons are gone, so it
    // cannot be answered twice.
    EXPECT_EQ(panel.find("[Keepon]"), std::string::npos) << panel;
    EXPECT_EQ(panel.find("[Cancel]"), std::string::npos) << panel;
  }
}

TEST_F(PlayerTest, AppFoldersItCannotUseGiveClearErrors) {
  const fs::path bad = temp_.Path() / "bad-app";
  fs::create_directories(bad);
  // The folder exists but is empty here, which is an IoError; the unknown platform below is a
  // FormatError.
  EXPECT_THROW(player::LoadAppFolder(bad), engine::IoError);
  std::ofstream(bad / "scene.json") << "{\"objects\": []}";
  std::ofstream(bad / "settings.json") << "{\"platform\": \"Symbian\"}";
  try {
    player::LoadAppFolder(bad, temp_.Path() / "data");
    FAIL() << "an unknown platform was accepted";
  } catch (const engine::FormatError& e) {
    // The message has to quote the rejected value, so that the user can find it in the settings.
    EXPECT_NE(std::string(e.what()).find("Symbian"), std::string::npos) << e.what();
  }
}

}  // namespace
