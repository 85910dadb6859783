// The bridge through the player, against the sample release on loopback:
// the publisher's channel "jxun" on the activity route (the login answered
// by the native side's result message; the exit flag and the back key
// ending in "OnCmdQuit"), the forced-update dialog opening the TapTap page,
// and an SDK exit ending the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "examples/SampleRelease.h"
#include "examples/StaticServer.h"
#include "launcher/ChannelConfig.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/Json.h"
#include "platform/native/NativeSide.h"
#include "platform/net/NetService.h"
#include "player/AppFolder.h"
#include "player/Player.h"
#include "tests/player/StepUntil.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/NativeSideScript.h"
#include "tests/testing/TempDir.h"

namespace {

using testing_support::StepUntil;

namespace fs = std::filesystem;
using testing_support::NativeSideScript;

// The test writes this page into the release's configuration itself. The package page below is not
// set here, so it has to match the one in the sample release.
constexpr const char* kTaptapPage = "https://taptap.example.com/app/1";
constexpr const char* kPackagePage = "https://store.example.com/startshell.apk";

// Compares the complete line with its arguments, so a call with another channel does not count.
bool Called(const std::string& line) {
  for (const auto& call : engine::native::NativeSide::Calls()) {
    if (call.Describe() == line) return true;
  }
  return false;
}

class PlayerBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogMirror(false);
    examples::WriteSampleCdn(cdn(), server_.BaseUrl(), 1);
    // The app is pointed at the configuration on the loopback server, whose address is known only
    // once the server is running.
    examples::WriteSampleApp(app(), server_.BaseUrl() + "/qh.json");
  }
  // The channel and the launcher version are static and are changed by the tests, so the values
  // saved at construction are put back.
  void TearDown() override {
    Launcher::ChannelConfig::CHANNEL_ID = savedChannel_;
    Launcher::LauncherMain::S_LAUNCHER_VER = savedLauncherVersion_;
  }

  fs::path cdn() const { return temp_.Path() / "cdn"; }
  fs::path app() const { return temp_.Path() / "app"; }

  // The sample app's settings with this native side.
  void UseNativeSide(const NativeSideScript& native) {
    // This edits the settings file that Start loads, so it has to be called before Start. Set
    // replaces the whole "native" entry, and a second call therefore does not add to the first.
    const fs::path file = app() / "settings.json";
    const auto settings = engine::json::Parse(engine::ReadWholeFile(file));
    settings->Set("native", engine::json::Parse(native.Json()));
    testing_support::WriteFile(file, engine::json::Write(settings, true));
  }

  std::unique_ptr<player::Player> Start() {
    player::PlayerOptions options;
    // Time is virtual, so frames do not wait for the real clock. The limit of 60 seconds ends a
    // run that would otherwise never finish.
    options.clock = player::ClockMode::Virtual;
    options.stopWhenFinished = true;
    options.maxSeconds = 60;
    return std::make_unique<player::Player>(player::LoadAppFolder(app(), temp_.Path() / "data"), options);
  }


  const std::string savedChannel_ = Launcher::ChannelConfig::CHANNEL_ID;
  const std::int32_t savedLauncherVersion_ = Launcher::LauncherMain::S_LAUNCHER_VER;
  testing_support::TempDir temp_;
  // The comma expression creates the folder before the server is given its path. temp_ must stay
  // declared above server_: it is built first and destroyed last, so the folder outlives the
  // server.
  examples::StaticServer server_{(fs::create_directories(temp_.Path() / "cdn"), temp_.Path() / "cdn")};
  testing_support::LogCapture logs_;
};

TEST_F(PlayerBridgeTest, OnJxunTheActivityAnswersTheLoginAndTheExitFlagTurnsTheBackKeyIntoAQuit) {
  Launcher::ChannelConfig::CHANNEL_ID = "jxun";
  UseNativeSide(NativeSideScript()
                    .Timed(1, "Launcher", "OnJiaoxunSdkExit", "true")
                    .Message("OnCmdLogin", "Launcher", "OnLoginResult", "{'uid':'j1','token':'jx-secret'}", 1));
  auto p = Start();
  // The pointer is null until the launcher exists, hence the check before the state is read.
  ASSERT_TRUE(StepUntil(*p, [] {
    const Launcher::LauncherMain* l = Launcher::LauncherMain::s_Instance;
    return l && l->GetState() == Launcher::LoadState::InLoading;  // the dialogs are bound, the update under way
  })) << logs_.Dump();
  // The tap is only queued; the Step that follows makes the launcher handle it. With the exit flag
  // set to true, it goes to the activity as OnCmdQuit.
  engine::Input::QueueTap(engine::Key::Escape);
  p->Step();
  EXPECT_TRUE(Called("java static com.hanmojzq.jzq.MainActivity.OnCmdQuit(\"jxun\")")) << logs_.Dump();
  EXPECT_EQ(logs_.Count(" >> LauncherMain useSDkExitWindow = true"), 1);
  // The activity gives no answer to the quit, so the run goes on to its normal end instead of
  // stopping.
  EXPECT_EQ(p->Run(), player::RunOutcome::Finished) << logs_.Dump();
  EXPECT_TRUE(Called("java static com.hanmojzq.jzq.MainActivity.OnCmdLogin(\"jxun\")"));
  // The token is masked in the game's line and in the bridge's. The two lines differ in their
  // quotes because the bridge logs the message after rewriting it as JSON.
  EXPECT_EQ(logs_.Count("GameDll.MainBehaviour: OnMessageLoginResult {'uid':'j1','token':'***'}"), 1) << logs_.Dump();
  EXPECT_EQ(logs_.Count(R"([KXE] OnLoginResult {"uid":"j1","token":"***"})"), 1);
  EXPECT_FALSE(logs_.Contains("jx-secret"));
  EXPECT_EQ(logs_.CountOfType(engine::LogType::Exception), 0) << logs_.Dump();
}

TEST_F(PlayerBridgeTest, TheForcedUpdateOpensTheTaptapPageOnlyWhenTheAppIsThere) {
  Launcher::ChannelConfig::CHANNEL_ID = "taptap";
  Launcher::LauncherMain::S_LAUNCHER_VER = 1;  // older than the release's launcher version: a forced update
  std::string config = engine::ReadWholeFile(cdn() / "qh.json");
  // 12 is the length of "taptap": "" with its quotes and space, so exactly the empty entry is
  // replaced. If the sample release spelled it differently, find would return npos and replace
  // would throw.
  config.replace(config.find("\"taptap\": \"\""), 12, std::string("\"taptap\": \"") + kTaptapPage + "\"");
  testing_support::WriteFile(cdn() / "qh.json", config);
  // The release stays the same in both rounds; only the installed package differs. Each round's
  // player is gone before the next one starts.
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "TapTap installed" : "TapTap absent");
    NativeSideScript native;
    if (installed) native.Installed("com.taptap");
    UseNativeSide(native);
    auto p = Start();
    // The dialog appears only after the configuration has been fetched, so the frames are stepped
    // until its button exists.
    ASSERT_TRUE(StepUntil(*p, [] { return engine::SceneObject::Find("ForceQuitAlert/Quit") != nullptr; })) << logs_.Dump();
    ASSERT_TRUE(p->Press("ForceQuitAlert/Quit"));
    // Exactly one page is opened. Without the TapTap app, the package page is used although a
    // TapTap page is configured.
    EXPECT_EQ(engine::Application::OpenedUrls(), std::vector<std::string>{installed ? kTaptapPage : kPackagePage});
  }
}

TEST_F(PlayerBridgeTest, AnSdkExitEndsTheRun) {
  UseNativeSide(NativeSideScript().Timed(5, "Launcher", "OnCmdQuit", "quick").Callback("sdk.Exit", "OnExitSuccess", "{}", 1));
  auto p = Start();
  EXPECT_EQ(p->Run(), player::RunOutcome::Quit) << logs_.Dump();
  // The command is timed at 5 and its answer is delayed by 1; the run is over after 7 frames. An
  // exact count shows that the exit ended it and not the time limit.
  EXPECT_EQ(p->Frames(), 7u);
  EXPECT_EQ(logs_.Count("[KXE]ChannelPort OnCmdQuit  WIth quick"), 1);
  EXPECT_EQ(logs_.Count("SDK OnExitSuccess! "), 1);
  EXPECT_TRUE(Called("sdk aggregator.EndGame()"));
}

}  // namespace
