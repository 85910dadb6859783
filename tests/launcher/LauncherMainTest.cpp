// The launcher's spine on the sample start-up scene and the virtual clock:
// the first frame, the fitting cadence, the back key, the action of each
// state, the download watchdog, the error-state retries, the updater start,
// the delayed call and the small queries. Frames are 0.25 s long, so real and
// game time stay exact in binary and every deadline falls on a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bridge/BridgeComponents.h"
#include "launcher/ChannelConfig.h"
#include "launcher/DataComponent.h"
#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "platform/assets/Template.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "tests/launcher/LauncherMainProbe.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::Platform;
using engine::SceneObject;
using Launcher::ChannelConfig;
using Launcher::FileMgr;
using Launcher::LauncherMain;
using Launcher::LoadState;
using Probe = Launcher::LauncherMainProbe;
using testing_support::TestScene;

// Drives a real LauncherMain frame by frame and checks what it leaves behind: its state, its
// private fields, the texts on the screen, the log and the files in the store. Start builds a new
// engine and scene and has to come before the other fixture helpers, which use scene_ and
// launcher_. Most tests then call RunToBoundAndHold, set up manifests or fields through Probe,
// change the state and step. A step lasts kFrame, so a number of frames divided by four gives
// seconds. The channel, the fitting switch, the game speed and the entry object are static and
// outlive a scene, so TearDown puts them back.
constexpr double kFrame = 0.25;

// Without the environment variable the path is relative to the working directory, so the tests
// then have to be run from the root of the source tree.
std::string SampleScenePath() {
  const char* source = std::getenv("STARTSHELL_SOURCE_DIR");
  return std::string(source ? source : ".") + "/examples/app/scene.json";
}

engine::AppSettings On(Platform platform) {
  engine::AppSettings settings;
  settings.platform = platform;
  return settings;
}

// A manifest with `verNum` and the given (sub-directory, name, size, state) entries.
struct ManifestEntry {
  const char* subDir;
  const char* name;
  int size;
  FileMgr::FileState state;
};

// Every entry gets the text "sign" as its signature, which is no MD5 value, so a file listed
// through this helper cannot pass verification. A test that needs a file to pass adds it with its
// real hash. The parse is checked with EXPECT_TRUE because the ASSERT macros need a function that
// returns void.
std::unique_ptr<FileMgr> Manifest(int verNum, const std::vector<ManifestEntry>& entries = {}) {
  auto manifest = std::make_unique<FileMgr>();
  EXPECT_TRUE(manifest->InitWithString(""));
  manifest->SetVerNum(verNum);
  for (const ManifestEntry& e : entries) {
    manifest->AddFile(e.subDir, e.name, e.size, "sign", static_cast<std::int32_t>(e.state));
  }
  return manifest;
}

// The version number of the manifest written to the local store; -1 when none was written.
int WrittenLocalVersion() {
  std::ifstream in(FileMgr::GetLocalSavePathOfFilesIni());
  if (!in) return -1;
  std::stringstream text;
  text << in.rdbuf();
  FileMgr written;
  // A file that exists but does not parse gives -1 too, so -1 does not tell a missing manifest
  // from a broken one.
  return written.InitWithString(text.str()) ? written.GetVerNum() : -1;
}

// Receives the named message that the back key sends on the publisher's channel.
class QuitRecorder : public engine::Component {
 public:
  std::vector<std::string> received;

  const engine::ReceiverTable& Receivers() const override {
    // The table is static, so it is built on the first call, shared by all recorders and still
    // valid after the returned reference is handed out. The text "OnCmdQuit" has to match the
    // message the launcher sends, or nothing is recorded.
    static const auto table = engine::ReceiverTable().Receive("OnCmdQuit", &QuitRecorder::OnCmdQuit);
    return table;
  }
  void OnCmdQuit(const std::string& channel) { received.push_back(channel); }
};

struct StateName {
  LoadState state;
  const char* name;
};
// Used for the state names and for the back-key test, which walks the whole list and expects one
// SDK line per entry except Finished: 18 entries give 17 lines. Finished therefore has to stand in
// the list exactly once.
const StateName kStates[] = {
    {LoadState::Idle, "Idle"},
    {LoadState::CheckLauncherUpdateVersion, "CheckLauncherUpdateVersion"},
    {LoadState::CheckLauncherSelfVersion, "CheckLauncherSelfVersion"},
    {LoadState::CheckGameVersion, "CheckGameVersion"},
    {LoadState::LoadFiles, "LoadFiles"},
    {LoadState::LoadPatchOK, "LoadPatchOK"},
    {LoadState::InLoading, "InLoading"},
    {LoadState::ReflectionDll, "ReflectionDll"},
    {LoadState::RefreshBgCamera, "RefreshBgCamera"},
    {LoadState::RefreshLauncherUi, "RefreshLauncherUi"},
    {LoadState::StartLauncherUpdate, "StartLauncherUpdate"},
    {LoadState::Finished, "Finished"},
    {LoadState::Exit, "Exit"},
    {LoadState::WaitingDownLoadThread, "WaitingDownLoadThread"},
    {LoadState::Error, "Error"},
    {LoadState::LoadConfigError, "LoadConfigError"},
    {LoadState::LoadServerFilesIniError, "LoadServerFilesIniError"},
    {LoadState::LoadPatchError, "LoadPatchError"},
};

// false, true, false, ... : the address form of retries 1 to `count`.
std::vector<bool> Alternating(int count) {
  std::vector<bool> forms;
  // The index starts at 0 while retries count from 1, so odd retries give false and even ones
  // true: a count of 3 gives false, true, false.
  for (int i = 0; i < count; ++i) forms.push_back(i % 2 == 1);
  return forms;
}

// Most tests let the start-up run only until the loading screen has bound its
// nodes, then stop the launcher's routines and drive the states themselves,
// so that they rely on the contracts of the check, download, loading-screen
// and hand-over operations and not on what those do in between.
class LauncherMainTest : public ::testing::Test {
 protected:
  // The component types are registered once for the suite, before the first Start loads a scene
  // that contains them.
  static void SetUpTestSuite() {
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    Launcher::RegisterLauncherComponents();
    Launcher::RegisterBridgeComponents();
  }

  void TearDown() override {
    // The scene goes first, because the next check is about what the destroyed launcher leaves in
    // s_Instance. The static values are reset after that, when no launcher is left to read or
    // change them.
    scene_.reset();
    EXPECT_EQ(LauncherMain::s_Instance, nullptr) << "a destroyed launcher stays the running one";
    ChannelConfig::CHANNEL_ID = "quick";
    LauncherMain::s_MainBhvObj = nullptr;
    LauncherMain::g_AutoFitScreenResolution = true;
    engine::Time::SetGameSpeed(1);
  }

  // A new engine with `settings` and the sample start-up scene; no frame has run yet.
  LauncherMain& Start(engine::AppSettings settings = {}) {
    // The old engine is destroyed before the new one is made. The assignment below alone would
    // construct the new TestScene while the old one still lived, and tests that call Start in a
    // loop would have two at once.
    scene_.reset();
    scene_ = std::make_unique<TestScene>(std::move(settings));
    engine::LoadSceneFile(SampleScenePath());
    SceneObject* object = SceneObject::Find("Launcher");
    launcher_ = object ? object->Get<LauncherMain>() : nullptr;
    // An exception ends the test with a clear message. ASSERT cannot be used here, since the
    // function returns a reference, and there would be no launcher to refer to.
    if (!launcher_) throw std::runtime_error("the sample scene " + SampleScenePath() + " has no launcher");
    return *launcher_;
  }

  void Step(int frames = 1) { scene_->Step(frames, kFrame); }

  // Steps until `done` holds, at most `maxFrames` frames; the frames run, or -1 when it never held.
  int RunUntil(const std::function<bool()>& done, int maxFrames = 100) {
    // A frame runs before the condition is looked at, so a condition that already holds gives 1
    // and not 0. Callers can therefore test for success with "greater than 0".
    for (int frame = 1; frame <= maxFrames; ++frame) {
      Step();
      if (done()) return frame;
    }
    return -1;
  }

  // Runs until the loading screen has bound its nodes, then stops the check:
  // the launcher rests in Idle with the screen shown.
  void RunToBoundAndHold() {
    // Waits for two of the bound nodes, for at most 100 frames or 25 s of virtual time. The log is
    // dumped on failure because it shows the last state that was reached.
    ASSERT_GT(RunUntil([this] { return Probe::QuitAlert(*launcher_) && Probe::Tip(*launcher_); }), 0)
        << Logs().Dump();
    Hold();
  }
  void Hold() {
    // Stopping the routines also drops pending delayed calls. The state is then written directly
    // and not through SetState, so no "state:" line enters the log, and the cleared reset time
    // leaves no retry armed from an earlier error state.
    launcher_->StopAllRoutines();
    Probe::State(*launcher_) = LoadState::Idle;
    Probe::ResetTime(*launcher_) = 0;
  }

  // From the held launcher through the hand-over into Finished.
  void RunToHandOver() {
    RunToBoundAndHold();
    // SetState only records the state; its action runs in the next frame, which takes
    // ReflectionDll to Finished. The hand-over also starts routines, and they are stopped below so
    // that they do not run into the test that follows.
    launcher_->SetState(LoadState::ReflectionDll);
    Step();
    ASSERT_EQ(State(), LoadState::Finished);
    launcher_->StopAllRoutines();
  }

  void PressBack() {
    // The release is queued before the press so that each call counts as a new press. The key is
    // still down from the call before, and a second press without a release would not be a change.
    engine::Input::QueueRelease(engine::Key::Escape);
    engine::Input::QueuePress(engine::Key::Escape);
    Step();
  }

  // Arms `error` with a retry time of 2 s and runs the frames up to the retry,
  // checking that it waits the whole 2 s and logs its line once.
  void FailAndRetry(LoadState error) {
    launcher_->StopAllRoutines();  // a check that went on could succeed and clear the retry counter
    launcher_->SetErrorState(error, 2);
    // The log keeps the lines of earlier retries, and tests call this helper many times, so the
    // count is compared with its value before this retry and not with 1.
    const std::string line = "ResetAfterError state=" + Launcher::ToString(error);
    const int before = Logs().Count(line, LogType::Log);
    // Seven frames are 1.75 s, one frame short of the armed 2 s, so the state has to stand still.
    // The single step below reaches 2.0 s and has to fire the retry, which also leaves the error
    // state in that frame.
    Step(7);
    EXPECT_EQ(State(), error);
    EXPECT_EQ(Logs().Count(line), before);
    Step();
    EXPECT_EQ(Logs().Count(line, LogType::Log), before + 1);
    EXPECT_NE(State(), error);
  }

  // The address form (USE_CDN_IP) after each retry of `errors`, in order.
  std::vector<bool> FailAndRetryEach(const std::vector<LoadState>& errors) {
    std::vector<bool> forms;
    for (LoadState error : errors) {
      FailAndRetry(error);
      forms.push_back(launcher_->USE_CDN_IP);
    }
    return forms;
  }

  LoadState State() const { return launcher_->GetState(); }
  testing_support::LogCapture& Logs() { return scene_->Logs(); }
  static std::string& TextOf(engine::Text* text) {
    // A text that is not bound yet ends the test with a message instead of a null dereference that
    // would take down the whole test program.
    if (!text) throw std::runtime_error("the loading screen has not bound this text");
    return text->text;
  }
  std::string& Tip() { return TextOf(Probe::Tip(*launcher_)); }
  std::string& Title() { return TextOf(Probe::Title(*launcher_)); }
  std::string& ErrorLine() { return TextOf(Probe::ErrorLine(*launcher_)); }
  SceneObject& QuitDialog() { return *Probe::QuitAlert(*launcher_); }
  std::string& VersionLabel() { return TextOf(SceneObject::Find("MainCanvas/Version")->Get<engine::Text>()); }
  // The child keeps the name "main" as long as no game module is loaded. A hand-over that loads
  // one renames it to "MainBehaviour", and this lookup would no longer find it.
  static SceneObject* MainEntry() { return SceneObject::Find("MainBehaviour")->GetTransform().Find("main"); }

  std::unique_ptr<TestScene> scene_;
  LauncherMain* launcher_ = nullptr;
};

// ---- start-up ------------------------------------------------------------------

TEST_F(LauncherMainTest, FirstFrameRecordsTheInstanceChannelSleepAndPaths) {
  // The channel is set before the first frame because that frame copies it into the data store
  // under "CHANNELID". The value has to differ from the default "quick", or the check below could
  // not tell that the current channel was copied.
  ChannelConfig::CHANNEL_ID = "jxun";
  LauncherMain& launcher = Start();
  // A store already on the launcher object is reused, not doubled.
  launcher.Owner().Add<GamePlugin::DataComponent>();
  SceneObject& fullCamera = *SceneObject::Find("fullCamera");
  // Creation alone does not register the launcher: s_Instance stays null until the first frame has
  // run. The version queries already work before that and give 0 without a manifest.
  EXPECT_EQ(LauncherMain::s_Instance, nullptr);
  EXPECT_EQ(launcher.GetResVersion(true), 0);
  EXPECT_EQ(launcher.GetResVersion(false), 0);
  EXPECT_EQ(Probe::LoadingTimeOut(launcher), 120);

  Step();
  EXPECT_EQ(LauncherMain::s_Instance, &launcher);
  const auto stores = launcher.Owner().GetAll<GamePlugin::DataComponent>();
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(stores[0]->GetObject("CHANNELID")), "jxun");
  EXPECT_EQ(engine::Application::SleepTimeout(), engine::kSleepNever);
  EXPECT_EQ(Logs().Count("persistentDataPath Path>>> " + engine::Application::PersistentFolder(), LogType::Log), 1);
  // The logged time is 0.25 because the clock has moved by one frame when the launcher first runs.
  EXPECT_EQ(Logs().Count("dataPath >>> " + engine::Application::DataFolder() + " Time 0.25", LogType::Log), 1)
      << Logs().Dump();
  EXPECT_EQ(Probe::VersionText(launcher), SceneObject::Find("MainCanvas/Version")->Get<engine::Text>());
  EXPECT_EQ(Logs().Count("state: Idle -> RefreshBgCamera"), 1);
  // The full-screen camera is on for exactly one frame.
  EXPECT_TRUE(fullCamera.IsSelfActive());
  Step();
  EXPECT_FALSE(fullCamera.IsSelfActive());
}

TEST_F(LauncherMainTest, OnIosTheFirstFrameOpensTheLoadingScreenAtOnce) {
  LauncherMain& launcher = Start(On(Platform::IOS));
  // The back key of the first frame already finds the quit dialog bound.
  PressBack();
  // PressBack has run exactly one frame, so the dialog was bound in that same frame and before the
  // key was looked at. On the default platform the loading screen takes several frames, and a
  // press during them does nothing.
  ASSERT_NE(Probe::QuitAlert(launcher), nullptr);
  EXPECT_TRUE(QuitDialog().IsActiveInTree());
  Step(8);
  EXPECT_EQ(Logs().Count("RefreshBgCamera"), 0);
  EXPECT_EQ(Logs().Count("RefreshLauncherUi"), 0);
}

TEST_F(LauncherMainTest, TheSampleSceneRunsToFinished) {
  for (Platform platform : {Platform::Android, Platform::Windows}) {
    SCOPED_TRACE(std::string(engine::ToString(platform)));
    LauncherMain& launcher = Start(On(platform));
    // The limit of 240 frames is one minute of virtual time for the whole start-up, with no
    // routine stopped on the way.
    ASSERT_GT(RunUntil([this] { return State() == LoadState::Finished; }, 240), 0) << Logs().Dump();
    EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
    std::vector<std::string> lines;
    for (const auto& entry : Logs().Entries()) {
      if (entry.message.starts_with("state: ")) lines.push_back(entry.message);
    }
    // This has to be an ASSERT: the range of four elements taken below would run past the end of a
    // shorter vector.
    ASSERT_GE(lines.size(), 4u) << Logs().Dump();
    const std::vector<std::string> opening = {"state: Idle -> RefreshBgCamera", "state: RefreshBgCamera -> Idle",
                                              "state: Idle -> RefreshLauncherUi", "state: RefreshLauncherUi -> Idle"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), opening);
    EXPECT_EQ(lines.back(), "state: ReflectionDll -> Finished");
    // The label keeps the scene's text unless the check skipped or left a local manifest.
    const auto& local = Probe::LocalManifest(launcher);
    // Three cases in order: a local manifest wins and gives its version, such as "V9" for 9;
    // without one, a skipped update gives "SkipCheck"; with neither, the label keeps its text
    // "V0".
    EXPECT_EQ(VersionLabel(),
              local ? "V" + std::to_string(local->GetVerNum()) : launcher.SKIP_UPDATA ? "SkipCheck" : "V0");
    ASSERT_NE(launcher.BoundLoadingScreen(), nullptr);
    EXPECT_FALSE(launcher.BoundLoadingScreen()->IsActiveInTree()) << "hidden, still bound";
    EXPECT_EQ(LauncherMain::s_MainBhvObj.Get(), MainEntry());
  }
}

TEST_F(LauncherMainTest, PauseAndResumeLogOneLineEach) {
  Start();
  RunToBoundAndHold();
  Logs().Clear();
  // No frame is stepped between the two calls, so both lines come from the pause notices
  // themselves and not from the launcher's frame work.
  scene_->GetEngine().SetPaused(true);
  scene_->GetEngine().SetPaused(false);
  ASSERT_EQ(Logs().Entries().size(), 2u) << Logs().Dump();
  for (const auto& [entry, flag] : {std::pair{Logs().Entries()[0], "True"}, std::pair{Logs().Entries()[1], "False"}}) {
    EXPECT_EQ(entry.type, LogType::Log);
    EXPECT_NE(entry.message.find("LauncherMain"), std::string::npos) << entry.message;
    EXPECT_TRUE(entry.message.ends_with(flag)) << entry.message;
  }
  EXPECT_EQ(State(), LoadState::Idle);
}

// ---- camera fitting ---------------------------------------------------------

TEST_F(LauncherMainTest, RefitsAtTheFirstFrameAfterTwoSecondsThenEveryTwoSeconds) {
  Start();
  engine::Camera& camera = *SceneObject::Find("MainCamera")->Get<engine::Camera>();
  Step();  // the first frame fits once and records the design value 60
  // A refit sets the 16:9 screen's camera back to 60; until then it keeps 30.
  camera.fovDegrees = 30;
  Step(7);  // up to 2.0 s: not yet
  EXPECT_EQ(camera.fovDegrees, 30);
  // The wait has to be longer than 2 s, not equal to it: nothing happens at exactly 2.0 s, and the
  // next quarter second refits. The same holds for the second round, where 4.25 minus 2.25 is
  // exactly 2 and the refit comes at 4.5 s. Accepting equality would fail both checks of the value
  // 30.
  Step();  // 2.25 s
  EXPECT_EQ(camera.fovDegrees, 60);
  camera.fovDegrees = 30;
  Step(8);  // up to 4.25 s: 2 s have not passed since 2.25 s
  EXPECT_EQ(camera.fovDegrees, 30);
  Step();  // 4.5 s
  EXPECT_EQ(camera.fovDegrees, 60);
}

TEST_F(LauncherMainTest, WithFittingOffTheWindowCheckRunsEveryFrameAndPausesAfterAFixedSize) {
  const char* kCheckLine = "AutoFitWinScreenResolution WindowsSize Change";
  for (Platform platform : {Platform::Windows, Platform::Editor}) {
    SCOPED_TRACE(std::string(engine::ToString(platform)));
    engine::AppSettings settings = On(platform);
    settings.fullScreen = false;
    // Switched off before Start so that the check after it can show that creating a launcher turns
    // the switch on again. It has to be switched off a second time below for the part that is
    // really tested.
    LauncherMain::g_AutoFitScreenResolution = false;
    LauncherMain& launcher = Start(settings);
    EXPECT_TRUE(LauncherMain::g_AutoFitScreenResolution) << "creation turns fitting on again";
    RunToBoundAndHold();
    engine::Camera& camera = *SceneObject::Find("MainCamera")->Get<engine::Camera>();
    camera.fovDegrees = 30;
    LauncherMain::g_AutoFitScreenResolution = false;
    const bool editor = platform == Platform::Editor;

    Logs().Clear();
    Step(12);
    // On Windows the window check runs and logs in each of the 12 frames, while in the editor it
    // does not run at all. The field of view of 30 shows that neither platform refits the camera
    // meanwhile.
    EXPECT_EQ(Logs().Count(kCheckLine), editor ? 0 : 12);
    EXPECT_EQ(camera.fovDegrees, 30) << "no refit while fitting is off";

    Logs().Clear();
    launcher.FixScreenResolution(engine::Vector3{1280, 720, 1});
    EXPECT_EQ(Logs().Count("FixScreenResolution Set 1280 X 720 1", LogType::Log), 1);
    // A fixed size clears the flag on Windows, which is what pauses the window check. In the
    // editor the flag stays true, so the zero counts there come from the platform and not from the
    // pause.
    EXPECT_EQ(Probe::WinAutoSetWinSize(launcher), editor);
    Step(8);  // the delayed call sets the flag back after 2 s of game time, after that frame's check
    EXPECT_EQ(Logs().Count(kCheckLine), 0);
    EXPECT_TRUE(Probe::WinAutoSetWinSize(launcher));
    // The ninth frame is the first one whose check finds the flag set again, which gives one line
    // on Windows.
    Step();
    EXPECT_EQ(Logs().Count(kCheckLine), editor ? 0 : 1);
  }
}

// ---- the back key -------------------------------------------------------------

TEST_F(LauncherMainTest, BackKeyDoesNothingBeforeTheQuitDialogIsBound) {
  LauncherMain& launcher = Start();
  // The dialog is looked up in the scene itself, because the launcher's own pointer is null until
  // the screen is bound.
  SceneObject& sceneDialog = *SceneObject::Find("launcherui")->GetTransform().Find("QuitAlert");
  int pressed = 0;
  // The expectation inside the loop also covers the frame that binds the dialog, so a press in
  // that very frame must not open it either. The cap of 40 presses ends the loop if the dialog is
  // never bound.
  while (!Probe::QuitAlert(launcher) && pressed < 40) {
    PressBack();
    ++pressed;
    EXPECT_FALSE(sceneDialog.IsSelfActive()) << "frame " << pressed;
  }
  EXPECT_GE(pressed, 3) << "the background and loading-screen states come first";
  EXPECT_EQ(engine::Application::CancelQuitRequestCount(), 0);
}

TEST_F(LauncherMainTest, BackKeyTwiceOpensTheQuitDialogThenCancelsAPendingQuit) {
  Start();
  RunToBoundAndHold();
  PressBack();
  EXPECT_TRUE(QuitDialog().IsActiveInTree());
  EXPECT_EQ(engine::Application::CancelQuitRequestCount(), 0);
  // The first press finds the dialog closed and opens it without cancelling anything. A quit is
  // requested between the presses so that the second one, with the dialog open, has something to
  // cancel.
  engine::Application::RequestQuit();  // as the dialog's Quit button would
  PressBack();
  EXPECT_EQ(engine::Application::CancelQuitRequestCount(), 1);
  EXPECT_FALSE(engine::Application::QuitRequested());
  EXPECT_TRUE(QuitDialog().IsActiveInTree()) << "the dialog stays open";
}

// The hand-over hides the loading screen, which is the dialog's parent. The first press switches
// the dialog on by itself, but it stays inactive in the tree, so the second press does not treat
// it as open and cancels no quit.
TEST_F(LauncherMainTest, AfterTheHandOverTheBackKeyOnlySwitchesOnTheHiddenDialog) {
  Start();
  RunToHandOver();
  for (int press = 0; press < 2; ++press) {
    PressBack();
    EXPECT_TRUE(QuitDialog().IsSelfActive());
    EXPECT_FALSE(QuitDialog().IsActiveInTree());
  }
  EXPECT_EQ(engine::Application::CancelQuitRequestCount(), 0);
}

TEST_F(LauncherMainTest, OnThePublishersChannelTheSdkFlagSendsOnCmdQuitInEveryStateButFinished) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  SceneObject& screen = *launcher.BoundLoadingScreen();
  auto& recorder = launcher.Owner().Add<QuitRecorder>();
  // The SDK path needs all of this together: an object with this exact name, a text on it that
  // reads "true", and the channel "jxun" set below.
  SceneObject::Create("OnJiaoxunSdkExit").Add<engine::Text>().text = "true";
  ChannelConfig::CHANNEL_ID = "jxun";
  for (const StateName& s : kStates) {
    SCOPED_TRACE(s.name);
    const std::size_t before = recorder.received.size();
    // The state is written directly, so the step inside PressBack runs that state's own action as
    // well as the key handling. The clean-up at the end of the loop exists because of those
    // actions.
    Probe::State(launcher) = s.state;
    PressBack();
    if (s.state == LoadState::Finished) {
      EXPECT_EQ(recorder.received.size(), before);
      EXPECT_TRUE(QuitDialog().IsSelfActive());
    } else {
      ASSERT_EQ(recorder.received.size(), before + 1);
      EXPECT_EQ(recorder.received.back(), "jxun");
      EXPECT_FALSE(QuitDialog().IsSelfActive());
    }
    // Undo what the state's own action did this frame.
    Hold();
    // The check states leave their sub-directory behind, and it decides what LoadPatchOK,
    // StartLauncherUpdate and Finished do. It is cleared so that each state is tested from the
    // same start. The screen is switched on again because ReflectionDll hides it.
    Probe::SubDir(launcher) = "";
    QuitDialog().Activate(false);
    screen.Activate(true);
  }
  EXPECT_EQ(Logs().Count(" >> LauncherMain useSDkExitWindow = true", LogType::Log),
            static_cast<int>(std::size(kStates)) - 1);
  EXPECT_EQ(engine::Application::CancelQuitRequestCount(), 0);
}

TEST_F(LauncherMainTest, AnyOtherChannelOrFlagTakesTheQuitDialogPath) {
  struct Case {
    const char* channel;
    bool flagObject;
    bool flagText;
    const char* text;
  };
  // The flag is compared as it stands, so another case or a space at either end is not "true". The
  // same goes for the channel, where "JXUN" does not count. A row with flagText but without
  // flagObject is not possible, because the loop would add the text to a null object.
  const Case cases[] = {
      {"jxun", true, true, "True"},  {"jxun", true, true, " true"}, {"jxun", true, true, "true "},
      {"jxun", true, true, "TRUE"},  {"jxun", true, true, "false"}, {"jxun", true, true, ""},
      {"jxun", true, false, ""},     {"jxun", false, false, ""},    {"quick", true, true, "true"},
      {"JXUN", true, true, "true"},  {"", true, true, "true"},
  };
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  auto& recorder = launcher.Owner().Add<QuitRecorder>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("channel \"") + c.channel + "\" flag \"" + c.text + "\"" +
                 (c.flagObject ? "" : " (no object)") + (c.flagText ? "" : " (no text)"));
    ChannelConfig::CHANNEL_ID = c.channel;
    SceneObject* flag = c.flagObject ? &SceneObject::Create("OnJiaoxunSdkExit") : nullptr;
    if (c.flagText) flag->Add<engine::Text>().text = c.text;
    PressBack();
    EXPECT_TRUE(QuitDialog().IsActiveInTree());
    EXPECT_TRUE(recorder.received.empty());
    QuitDialog().Activate(false);
    // The flag object is destroyed and a frame is run before the next row creates another object
    // with the same name, so a lookup by name cannot meet the flag of an earlier row.
    if (flag) SceneObject::Destroy(*flag);
    Step();
  }
  EXPECT_EQ(Logs().Count("useSDkExitWindow"), 0);
}

// ---- the state actions --------------------------------------------------------

TEST_F(LauncherMainTest, StateNamesAndTheStateLogLine) {
  for (const StateName& s : kStates) EXPECT_EQ(Launcher::ToString(s.state), s.name);
  // A value that is not in the enumeration is shown as its number, which keeps the log line
  // readable for any state that SetState is given.
  EXPECT_EQ(Launcher::ToString(static_cast<LoadState>(42)), "42");

  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  Logs().Clear();
  launcher.SetState(LoadState::Exit);
  // SetErrorState logs the same kind of line as SetState and also arms the retry time. This is
  // checked below as the clock time plus 0.5 s, since no frame has run in between.
  launcher.SetErrorState(LoadState::LoadConfigError, 0.5f);
  launcher.SetState(static_cast<LoadState>(42));
  ASSERT_EQ(Logs().Entries().size(), 3u) << Logs().Dump();
  EXPECT_EQ(Logs().Entries()[0].message, "state: Idle -> Exit");
  EXPECT_EQ(Logs().Entries()[1].message, "state: Exit -> LoadConfigError");
  EXPECT_EQ(Logs().Entries()[2].message, "state: LoadConfigError -> 42");
  EXPECT_EQ(Logs().CountOfType(LogType::Log), 3);
  EXPECT_EQ(Probe::ResetTime(launcher), static_cast<float>(scene_->Clock().NowSeconds()) + 0.5f);
  // SetState starts nothing by itself, and a value that names no state does nothing.
  EXPECT_EQ(State(), static_cast<LoadState>(42));
  // These 2 s go well past the 0.5 s armed above, yet nothing is retried: the retry needs an error
  // state to be current, not just a time that has passed.
  Step(8);
  EXPECT_EQ(State(), static_cast<LoadState>(42));
  EXPECT_EQ(Logs().Entries().size(), 3u) << Logs().Dump();
}

TEST_F(LauncherMainTest, CheckStatesStartTheirSubDirectoryAlsoAfterTheHandOver) {
  struct Case {
    LoadState state;
    const char* title;
    const char* subDir;
  };
  const Case cases[] = {
      {LoadState::CheckLauncherUpdateVersion, "检测更新器版本", "LauncherUpdate"},
      {LoadState::CheckLauncherSelfVersion, "检测客户端版本", "Launcher"},
      {LoadState::CheckGameVersion, "检测游戏版本", "AssetsBundles"},
  };
  LauncherMain& launcher = Start();
  RunToHandOver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subDir);
    // Versions 3 and 9 are markers. If they can no longer be read after the step, the check has
    // dropped both manifests. They are set again for each row because the row before has dropped
    // them.
    Probe::LocalManifest(launcher) = Manifest(3);
    Probe::ServerManifest(launcher) = Manifest(9);
    launcher.SetState(c.state);
    Step();
    EXPECT_NE(State(), c.state) << "the check started once";
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Probe::SubDir(launcher), c.subDir);
    EXPECT_NE(launcher.GetResVersion(true), 3) << "the check drops the local manifest";
    EXPECT_NE(launcher.GetResVersion(false), 9) << "the check drops the server manifest";
    Hold();
  }
}

// The argument true reads the local manifest and false the server's. Different versions are used
// so that a mix-up of the two would show, and a missing manifest counts as version 0 on either
// side.
TEST_F(LauncherMainTest, GetResVersionReadsTheLocalOrTheServerManifest) {
  LauncherMain& launcher = Start();
  EXPECT_EQ(launcher.GetResVersion(true), 0);
  EXPECT_EQ(launcher.GetResVersion(false), 0);
  Probe::LocalManifest(launcher) = Manifest(3);
  Probe::ServerManifest(launcher) = Manifest(9);
  EXPECT_EQ(launcher.GetResVersion(true), 3);
  EXPECT_EQ(launcher.GetResVersion(false), 9);
}

TEST_F(LauncherMainTest, LoadFilesWithNothingLeftClosesTheDownloadAndHandsOver) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  Probe::SubDir(launcher) = "AssetsBundles";
  // The one listed file has the state None, so there is nothing to fetch and LoadFiles goes
  // straight to closing the download.
  Probe::LocalManifest(launcher) = Manifest(3, {{"/ab", "done.bin", 10, FileMgr::FileState::None}});
  Probe::ServerManifest(launcher) = Manifest(9);
  // The counters are left as after one file of four and 100 bytes of 400. Closing has to lift them
  // to the totals, so the progress ends full even though no file was loaded here.
  Probe::TotalPatchCount(launcher) = 4;
  Probe::CurPatchCount(launcher) = 1;
  Probe::TotalBytes(launcher) = 400;
  Probe::CurBytes(launcher) = Probe::PreBytes(launcher) = 100;
  ErrorLine() = "error";

  launcher.SetState(LoadState::LoadFiles);
  // Each of the three steps runs one state's action: LoadFiles to LoadPatchOK, LoadPatchOK to
  // ReflectionDll, and ReflectionDll to Finished. The version label shows "V9" because the local
  // manifest has taken the server's version by then.
  Step();
  EXPECT_EQ(State(), LoadState::LoadPatchOK);
  EXPECT_EQ(WrittenLocalVersion(), 9) << "the local manifest takes the server's version";
  EXPECT_EQ(Tip(), "下载完成");
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(Probe::CurPatchCount(launcher), 4);
  EXPECT_EQ(Probe::CurBytes(launcher), 400);
  EXPECT_EQ(Probe::PreBytes(launcher), 400);
  EXPECT_EQ(Probe::CurPatchSize(launcher), 0);

  Step();
  EXPECT_EQ(Title(), "更新完成");
  EXPECT_EQ(State(), LoadState::ReflectionDll);
  Step();
  EXPECT_EQ(State(), LoadState::Finished);
  EXPECT_EQ(VersionLabel(), "V9");
  EXPECT_FALSE(launcher.BoundLoadingScreen()->IsActiveInTree());
  EXPECT_EQ(LauncherMain::s_MainBhvObj.Get(), MainEntry());
}

TEST_F(LauncherMainTest, LoadFilesStopsEveryRoutineIncludingPendingDelayedCalls) {
  struct Case {
    const char* what;
    std::vector<ManifestEntry> entries;
  };
  const Case cases[] = {
      {"nothing left", {}},
      {"a file to fetch", {{"/ab", "a.bin", 10, FileMgr::FileState::NeedUpdate}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherMain& launcher = Start();
    RunToBoundAndHold();
    Probe::LocalManifest(launcher) = Manifest(3, c.entries);
    Probe::ServerManifest(launcher) = Manifest(9, c.entries);
    int calls = 0;
    launcher.DelayCall(0.002f, [&calls] { ++calls; });  // due this very frame, after the state step
    launcher.DelayCall(5, [&calls] { ++calls; });
    // The action of LoadFiles runs in the next frame and stops the routines before they get their
    // turn in it. This is why even the call that is due in that frame is lost.
    launcher.SetState(LoadState::LoadFiles);
    Step();
    EXPECT_EQ(Probe::CurPatchSize(launcher), c.entries.empty() ? 0 : 10);
    // Forty frames are 10 s, twice the longer delay, so a call that had survived would have run by
    // now.
    Step(40);
    EXPECT_EQ(calls, 0);
  }
}

TEST_F(LauncherMainTest, AStalledDownloadTimesOutAfterTheLimitAndRestartsTheSameFile) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  const std::vector<ManifestEntry> entries = {{"/ab", "a.bin", 1234, FileMgr::FileState::NeedUpdate},
                                              {"/ab", "b.bin", 99, FileMgr::FileState::NeedUpdate}};
  Probe::LocalManifest(launcher) = Manifest(3, entries);
  Probe::ServerManifest(launcher) = Manifest(9, entries);
  // A download of the first file that makes no progress (no download object at all).
  Probe::State(launcher) = LoadState::InLoading;
  // With 0.25 s frames the timer goes 1, 0.75, 0.5, 0.25, 0, and the fifth frame makes the check,
  // so one check costs five frames. A check without progress takes 1 off the limit and sets the
  // timer back to 1.
  Probe::CheckTimer(launcher) = 1;
  Probe::LoadingTimeOut(launcher) = 120;

  // One check per second of frame time (a timer still at 0 waits one more frame).
  Step(4);
  EXPECT_EQ(Probe::LoadingTimeOut(launcher), 120);
  Step();
  EXPECT_EQ(Probe::LoadingTimeOut(launcher), 119);
  EXPECT_EQ(Probe::CheckTimer(launcher), 1);
  const int frames = RunUntil([this] { return State() != LoadState::InLoading; }, 1000);
  // One check has already brought the limit from 120 to 119. The other 119 checks take 119 times
  // 5, or 595 frames, so the time-out comes 600 frames or 150 s after the start.
  EXPECT_EQ(frames, 119 * 5) << "no progress for 120 checks in a row";
  EXPECT_EQ(State(), LoadState::LoadFiles);
  EXPECT_EQ(Tip(), "下载超时");
  Step();
  // The sizes of the two files differ so that this number tells which one is loaded: 1234 is
  // a.bin, and 99 would mean that the launcher had moved on to b.bin.
  EXPECT_EQ(Probe::CurPatchSize(launcher), 1234) << "the stalled file again, not the next one";
  EXPECT_EQ(Probe::LoadingTimeOut(launcher), 120) << "a new count-down of the full limit";
}

TEST_F(LauncherMainTest, LoadPatchOkChoosesByTheSubDirectory) {
  struct Case {
    const char* subDir;
    LoadState next;
  };
  const Case cases[] = {{"", LoadState::ReflectionDll},
                        {"AssetsBundles", LoadState::ReflectionDll},
                        {"Other", LoadState::ReflectionDll},
                        {"LauncherUpdate", LoadState::Finished},
                        {"Launcher", LoadState::StartLauncherUpdate}};
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subDir);
    Probe::SubDir(launcher) = c.subDir;
    Probe::LocalManifest(launcher) = Manifest(3);
    Probe::ServerManifest(launcher) = Manifest(9);
    // The file written by the row before is removed, so the version 9 read below has to come from
    // this row. The title is emptied for the same reason.
    fs::remove(FileMgr::GetLocalSavePathOfFilesIni());
    Title() = "";
    launcher.SetState(LoadState::LoadPatchOK);
    Step();
    // Only the choice is checked here. The chosen state's own action would run in the next frame,
    // and the state is replaced before one comes, so no updater starts and nothing is handed over.
    EXPECT_EQ(State(), c.next);
    EXPECT_EQ(Title(), "更新完成");
    EXPECT_EQ(WrittenLocalVersion(), 9);
    launcher.SetState(LoadState::Idle);
  }
}

TEST_F(LauncherMainTest, ReflectionDllWritesTheVersionLabel) {
  struct Case {
    bool skip;
    int localVersion;  // -1: no local manifest
    const char* label;
  };
  // The local manifest counts before the skip flag: with skip set and version 5 the label is "V5".
  // In the first row nothing writes the label, so it has to be put back to "V0" for each row
  // before the state runs.
  const Case cases[] = {{false, -1, "V0"}, {true, -1, "SkipCheck"}, {true, 5, "V5"}, {false, 12, "V12"}};
  LauncherMain& launcher = Start();
  RunToHandOver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    VersionLabel() = "V0";
    launcher.SKIP_UPDATA = c.skip;
    Probe::LocalManifest(launcher) = c.localVersion < 0 ? nullptr : Manifest(c.localVersion);
    launcher.SetState(LoadState::ReflectionDll);
    Step();
    EXPECT_EQ(VersionLabel(), c.label);
    EXPECT_EQ(State(), LoadState::Finished);
    launcher.StopAllRoutines();
  }
}

TEST_F(LauncherMainTest, TheUpdaterStartsWithTheCommandLineAndTheAppQuits) {
  struct Case {
    LoadState state;
    const char* subDir;
    std::vector<std::string> commandLine;
    const char* arguments;
  };
  // The words are joined with a space after each one, the program name included, but only when
  // there is more than one word: {"prog"} gives an empty text, and {"prog", "a", "b"} gives "prog
  // a b " with the space at the end. An empty command line gives an empty text as well.
  const Case cases[] = {
      {LoadState::StartLauncherUpdate, "Launcher", {"prog"}, ""},
      {LoadState::StartLauncherUpdate, "Launcher", {"prog", "a", "b"}, "prog a b "},
      {LoadState::Finished, "LauncherUpdate", {}, ""},
      {LoadState::Finished, "LauncherUpdate", {"prog", "a", "b"}, "prog a b "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Launcher::ToString(c.state)) + " " + c.arguments);
    engine::AppSettings settings;
    settings.dataPath = "/data/app";
    settings.commandLine = c.commandLine;
    LauncherMain& launcher = Start(settings);
    RunToBoundAndHold();
    // The tip is given some text first, so that the empty tip checked below shows that it was
    // cleared and not just unused.
    Tip() = "tip";
    Probe::SubDir(launcher) = c.subDir;
    launcher.SetState(c.state);
    Step();
    EXPECT_EQ(State(), LoadState::Exit);
    EXPECT_EQ(Title(), "启动更新器");
    EXPECT_EQ(Tip(), "");
    ASSERT_EQ(engine::Application::StartedProcesses().size(), 1u);
    const engine::ProcessStart& started = engine::Application::StartedProcesses().front();
    EXPECT_EQ(started.file, "/data/app/../LauncherUpdate/windows/LauncherUpdate.exe");
    EXPECT_EQ(started.arguments, c.arguments);
    EXPECT_EQ(started.workingFolder, "/data/app/../LauncherUpdate/windows");
    EXPECT_TRUE(engine::Application::QuitRequested());
    // Exit does nothing more.
    Step(4);
    EXPECT_EQ(engine::Application::StartedProcesses().size(), 1u);
  }
}

TEST_F(LauncherMainTest, WithoutTheMatchingSubDirectoryTheUpdaterStatesWait) {
  struct Case {
    LoadState state;
    const char* subDir;
  };
  // Each of the two states acts for one sub-directory: StartLauncherUpdate for "Launcher" and
  // Finished for "LauncherUpdate". The rows include the swapped pairs, which have to wait like any
  // other name, with no process started and no quit requested.
  const Case cases[] = {{LoadState::StartLauncherUpdate, "AssetsBundles"},
                        {LoadState::StartLauncherUpdate, "LauncherUpdate"},
                        {LoadState::Finished, "Launcher"},
                        {LoadState::Finished, ""}};
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Launcher::ToString(c.state)) + " " + c.subDir);
    Probe::SubDir(launcher) = c.subDir;
    launcher.SetState(c.state);
    Step(4);
    EXPECT_EQ(State(), c.state);
  }
  EXPECT_TRUE(engine::Application::StartedProcesses().empty());
  EXPECT_FALSE(engine::Application::QuitRequested());
}

// ---- retries of the error states ------------------------------------------------

TEST_F(LauncherMainTest, RetriesAlternateAddressesAndTheTwelfthSkipsTheUpdateOffIos) {
  const char* kSkipLine = "多次检查资源更新失败,跳过更新 (读取 LauncherConfig.json / qh.json)";
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  // Manifest failures and configuration failures count together.
  std::vector<LoadState> errors(5, LoadState::LoadServerFilesIniError);
  // The resize keeps the five manifest errors and fills up to eleven with configuration errors, so
  // six of those follow. If the two kinds were counted apart, neither would come near the limit,
  // and the counter of 11 below would be wrong.
  errors.resize(11, LoadState::LoadConfigError);
  EXPECT_EQ(FailAndRetryEach(errors), Alternating(11));
  EXPECT_EQ(Probe::FailCounter(launcher), 11);
  EXPECT_FALSE(launcher.SKIP_UPDATA);
  EXPECT_EQ(Logs().Count(kSkipLine), 0);

  FailAndRetry(LoadState::LoadConfigError);
  // The twelfth retry is an even one, so the address form still changes to true before the update
  // is skipped. The skip flag then makes the label read "SkipCheck", because there is no local
  // manifest.
  EXPECT_TRUE(launcher.USE_CDN_IP);
  EXPECT_TRUE(launcher.SKIP_UPDATA);
  EXPECT_EQ(Logs().Count(kSkipLine, LogType::Error), 1);
  EXPECT_EQ(Tip(), "跳过检测");
  EXPECT_EQ(State(), LoadState::ReflectionDll);
  Step();
  EXPECT_EQ(State(), LoadState::Finished);
  EXPECT_EQ(VersionLabel(), "SkipCheck");
}

TEST_F(LauncherMainTest, OnIosConfigurationRetriesGoOnPastTheLimit) {
  const char* kLimitLine = "多次检查资源更新失败, (读取 LauncherConfig.json / qh.json)";
  LauncherMain& launcher = Start(On(Platform::IOS));
  RunToBoundAndHold();
  EXPECT_EQ(FailAndRetryEach(std::vector<LoadState>(11, LoadState::LoadConfigError)), Alternating(11));
  EXPECT_EQ(Logs().Count(kLimitLine), 0);
  for (int retry = 12; retry <= 13; ++retry) {
    SCOPED_TRACE(retry);
    Tip() = "";
    FailAndRetry(LoadState::LoadConfigError);
    EXPECT_EQ(launcher.USE_CDN_IP, retry % 2 == 0);
    EXPECT_EQ(Tip(), "检查资源失败,请重新启动游戏!");
    // The limit line is logged once for each retry from the twelfth on, so the count is 1 after
    // retry 12 and 2 after retry 13. The address form goes on alternating as before the limit.
    EXPECT_EQ(Logs().Count(kLimitLine, LogType::Error), retry - 11);
    EXPECT_FALSE(launcher.SKIP_UPDATA);
    EXPECT_NE(State(), LoadState::ReflectionDll) << "the update is not skipped";
  }
}

TEST_F(LauncherMainTest, AManifestRetryReentersTheCheckOfItsSubDirectory) {
  struct Case {
    const char* subDir;
    LoadState check;
    const char* title;
    const char* rechecked;
  };
  const Case cases[] = {
      {"LauncherUpdate", LoadState::CheckLauncherUpdateVersion, "检测更新器版本", "LauncherUpdate"},
      {"Launcher", LoadState::CheckLauncherSelfVersion, "检测客户端版本", "Launcher"},
      {"AssetsBundles", LoadState::CheckGameVersion, "检测游戏版本", "AssetsBundles"},
      {"", LoadState::CheckGameVersion, "检测游戏版本", "AssetsBundles"},
  };
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subDir);
    Probe::SubDir(launcher) = c.subDir;
    // The retry raises the counter from 10 to 11, which is still allowed; 12 would skip the
    // update. Since 11 is odd, the address form is false afterwards.
    Probe::FailCounter(launcher) = 10;  // the last retry below the limit
    Title() = "unchanged";
    FailAndRetry(LoadState::LoadServerFilesIniError);
    EXPECT_EQ(State(), c.check);
    // The retry clears the sub-directory and picks the check state. The check sets the name again
    // when it runs in the next frame, so an empty name comes back as "AssetsBundles".
    EXPECT_EQ(Probe::SubDir(launcher), "");
    EXPECT_EQ(Probe::FailCounter(launcher), 11);
    EXPECT_FALSE(launcher.USE_CDN_IP);
    EXPECT_EQ(Title(), "unchanged") << "the configuration is not read again";
    Step();
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Probe::SubDir(launcher), c.rechecked);
    Hold();
  }
}

TEST_F(LauncherMainTest, PastTheLimitAManifestRetrySkipsTheUpdateOnEveryPlatform) {
  for (Platform platform : {Platform::Android, Platform::IOS}) {
    SCOPED_TRACE(std::string(engine::ToString(platform)));
    LauncherMain& launcher = Start(On(platform));
    RunToBoundAndHold();
    Probe::SubDir(launcher) = "Launcher";
    Probe::FailCounter(launcher) = 11;
    FailAndRetry(LoadState::LoadServerFilesIniError);
    EXPECT_EQ(State(), LoadState::ReflectionDll);
    // The counter reaches 12, but here the retry goes to the hand-over without changing the
    // address form, and it leaves the skip flag alone. The twelfth configuration retry differs in
    // both points off iOS.
    EXPECT_FALSE(launcher.USE_CDN_IP);
    EXPECT_FALSE(launcher.SKIP_UPDATA);
    EXPECT_EQ(Probe::FailCounter(launcher), 12);
    EXPECT_EQ(Logs().Count("多次获取资源服务器files失败,跳过更新 (读取files.ini)", LogType::Log), 1);
    Step();
    EXPECT_EQ(State(), LoadState::Finished);
  }
}

TEST_F(LauncherMainTest, ErrorStatesEnteredBySetStateNeverRetry) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  for (LoadState error : {LoadState::LoadConfigError, LoadState::LoadServerFilesIniError}) {
    SCOPED_TRACE(Launcher::ToString(error));
    // SetState arms no retry time, and the hold before has cleared any older one. Without a time
    // the launcher stays in the error state however long it runs, and the failure counter does not
    // move.
    launcher.SetState(error);
    Step(240);  // a minute
    EXPECT_EQ(State(), error);
  }
  EXPECT_EQ(Logs().Count("ResetAfterError"), 0);
  EXPECT_EQ(Probe::FailCounter(launcher), 0);

  // A retry disarms its time, so a later error state without one waits too.
  FailAndRetry(LoadState::LoadServerFilesIniError);
  launcher.SetState(LoadState::LoadServerFilesIniError);
  Step(240);
  EXPECT_EQ(State(), LoadState::LoadServerFilesIniError);
  EXPECT_EQ(Logs().Count("ResetAfterError"), 1);
}

// Patch errors in a row: the first three restart on the next frame, then the
// restart waits 1 s, doubling up to 60 s, with no limit; a verified file
// starts the count again.
TEST_F(LauncherMainTest, PatchErrorsRestartAtOnceThreeTimesThenBackOffUntilAFileIsVerified) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  // The next configuration or manifest failure would reach the limit of 12 and skip the update.
  // Starting at 11 shows that patch errors neither use nor change this counter.
  Probe::FailCounter(launcher) = 11;
  // The frames (0.25 s each) from the error to the restart.
  auto framesToRestart = [&] {
    Hold();
    launcher.USE_CDN_IP = true;
    // The 2 s given here have no effect on a patch error; its wait comes from the number of patch
    // errors in a row. That number has to survive the Hold above, or the waits would not grow from
    // call to call.
    launcher.SetErrorState(LoadState::LoadPatchError, 2);
    Title() = "";
    // The longest wait is 60 s, or 240 frames, so the limit of 400 leaves room and still ends the
    // loop if the restart does not come.
    const int frames = RunUntil([&] { return State() != LoadState::LoadPatchError; }, 400);
    EXPECT_EQ(Title(), "检测配置") << "the check starts from the configuration";
    EXPECT_FALSE(launcher.USE_CDN_IP);
    return frames;
  };
  const std::vector<double> waits = {0, 0, 0, 1, 2, 4, 8, 16, 32, 60, 60, 60, 60, 60};
  for (std::size_t i = 0; i < waits.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // A wait of 1 s is 4 frames and one of 60 s is 240. A wait of 0 still takes one frame, since
    // the restart is done by the next frame and not inside SetErrorState, hence the lower bound of
    // 1.
    EXPECT_EQ(framesToRestart(), std::max(1, static_cast<int>(waits[i] / kFrame)));
  }
  EXPECT_EQ(Logs().Count("LoadPatchError: 4 in a row, the check restarts in 1 s", LogType::Log), 1);
  EXPECT_EQ(Logs().Count("ResetAfterError"), 0);
  EXPECT_EQ(Probe::FailCounter(launcher), 11);
  EXPECT_FALSE(launcher.SKIP_UPDATA);

  // A verified file, and the next three errors restart at once again.
  Hold();
  testing_support::WriteFile(FileMgr::GetLocalSavePath() + "/a.bin", "abc");
  auto server = Manifest(2);
  // The server manifest gets the file's real MD5, so this file passes its check. The local entry
  // is still marked NeedUpdate, as it would be just after a download.
  server->AddFile("/", "a.bin", 3, FileMgr::GetMD5HashFromFile(FileMgr::GetLocalSavePath() + "/a.bin"), 0);
  Probe::ServerManifest(launcher) = std::move(server);
  Probe::LocalManifest(launcher) = Manifest(1, {{"/", "a.bin", 3, FileMgr::FileState::NeedUpdate}});
  launcher.VerifySavedFile("/", "a.bin", 3, "url");
  ASSERT_EQ(State(), LoadState::LoadFiles) << Logs().Dump();
  for (int restart = 1; restart <= 3; ++restart) EXPECT_EQ(framesToRestart(), 1) << restart;
  // The verified file has set the count back to 0, so three restarts at once come first, and the
  // fourth error waits 1 s, or 4 frames, again.
  EXPECT_EQ(framesToRestart(), 4);
}

// A file that fails its check is deleted from the store; a link on the way
// (planted where the store has a folder) is not followed to a file outside.
TEST_F(LauncherMainTest, AFileThatFailsItsCheckIsDeletedWithoutFollowingALinkOnTheWay) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  testing_support::TempDir outside;
  testing_support::WriteFile(outside.Path() / "y.bin", "not the release's");
  fs::create_directories(FileMgr::GetLocalSavePath());
  // With this link in place the store path "/x/y.bin" leads to the outside file. Deleting by that
  // path alone would remove a file that does not belong to the store.
  fs::create_directory_symlink(outside.Path(), FileMgr::GetLocalSavePath() + "/x");
  testing_support::WriteFile(FileMgr::GetLocalSavePath() + "/z.bin", "wrong");
  Probe::SubDir(launcher) = "AssetsBundles";
  Probe::ServerManifest(launcher) = Manifest(2, {{"/x/", "y.bin", 3, FileMgr::FileState::None},
                                                 {"/", "z.bin", 3, FileMgr::FileState::None}});
  Probe::LocalManifest(launcher) = Manifest(1, {{"/x/", "y.bin", 3, FileMgr::FileState::NeedUpdate},
                                                {"/", "z.bin", 3, FileMgr::FileState::NeedUpdate}});
  launcher.VerifySavedFile("/x/", "y.bin", 3, "url");
  launcher.VerifySavedFile("/", "z.bin", 3, "url");
  // Both files fail, since their listed signature is not an MD5 value. The plain file z.bin is
  // there to show that deletion does work when no link is in the way.
  EXPECT_EQ(Logs().Count("File Sign Error", LogType::Error), 2) << Logs().Dump();
  EXPECT_TRUE(fs::exists(outside.Path() / "y.bin")) << "the link was followed";
  EXPECT_FALSE(fs::exists(FileMgr::GetLocalSavePath() + "/z.bin")) << "a failed file stays in the store";
}

TEST_F(LauncherMainTest, APatchErrorWritesTheLocalManifestOnlyWhenFilesWereVerifiedSince) {
  for (int verified : {0, 3}) {
    SCOPED_TRACE(verified);
    LauncherMain& launcher = Start();
    RunToBoundAndHold();
    Probe::LocalManifest(launcher) = Manifest(7);
    Probe::ServerManifest(launcher) = Manifest(9);
    Probe::DownloadedCount(launcher) = verified;
    launcher.SetErrorState(LoadState::LoadPatchError, 2);
    Step();
    // With three verified files the local manifest is saved with its own version 7, so their
    // progress is kept. Version 9 is not taken over because the download has not finished;
    // LoadPatchOK does that. With none verified nothing is written, which reads as -1.
    EXPECT_EQ(WrittenLocalVersion(), verified > 0 ? 7 : -1) << "written as it is, without the server version";
    EXPECT_EQ(Probe::DownloadedCount(launcher), 0);
  }
}

// Operations that find no manifest to work on, called by the game code or
// reached after a state change, log an error and take their error state.
TEST_F(LauncherMainTest, OperationsWithoutTheirManifestsLogAnErrorAndTakeTheirErrorState) {
  struct Case {
    const char* what;
    bool resumable;
    std::function<void(LauncherMain&)> act;
    LoadState expected;
    std::string error;  // the error line logged begins with this
  };
  const std::vector<ManifestEntry> marked = {{"/", "a.bin", 3, FileMgr::FileState::NeedUpdate}};
  const Case cases[] = {
      {"CheckUpdateState with neither manifest", false, [](LauncherMain& l) { l.CheckUpdateState(); },
       LoadState::LoadServerFilesIniError, "LauncherMain: CheckUpdateState needs the server and the local manifest"},
      {"CheckUpdateState with only the server manifest", false,
       [](LauncherMain& l) {
         Probe::ServerManifest(l) = Manifest(2);
         l.CheckUpdateState();
       },
       LoadState::LoadServerFilesIniError, "LauncherMain: CheckUpdateState needs the server and the local manifest"},
      {"VerifySavedFile with neither manifest", false, [](LauncherMain& l) { l.VerifySavedFile("/", "a.bin", 3, "u"); },
       LoadState::LoadPatchError, "LauncherMain: cannot verify /a.bin: no server manifest"},
      {"a resumable download without the server manifest", true,
       [&](LauncherMain& l) {
         Probe::LocalManifest(l) = Manifest(1, marked);
         l.SetState(LoadState::LoadFiles);
       },
       LoadState::LoadPatchError, "LauncherMain: cannot start /a.bin: no server manifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::AppSettings settings;
    // The switch selects the resumable download, which has its own check for a missing server
    // manifest. It is part of the engine settings, so each row needs a new start.
    if (c.resumable) settings.switches["resumableDownloads"] = "true";
    LauncherMain& launcher = Start(settings);
    RunToBoundAndHold();
    Probe::ServerManifest(launcher).reset();
    Probe::LocalManifest(launcher).reset();
    Logs().Clear();
    c.act(launcher);
    // Some operations take their error state at once, while LoadFiles needs a frame for it.
    // Stepping without this condition would be wrong for a patch error, whose first restart comes
    // in the next frame and would replace the expected state.
    if (State() != c.expected) Step();
    EXPECT_EQ(State(), c.expected);
    EXPECT_EQ(Logs().Count(c.error, LogType::Error), 1) << Logs().Dump();
    EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
  }
}

// A check started while an engine download is on its way drops the
// manifests; the file that then arrives cannot be verified: it leaves the
// store, and the download ends in a patch error.
TEST_F(LauncherMainTest, AFileArrivingAfterAStateChangeDroppedTheManifestsIsAPatchError) {
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  testing_support::TempDir cdnFolder;
  // The file lies under the sub-directory and then the platform folder, which is the address the
  // launcher builds from m_CdnUrl. The base address is given a slash at its end because the rest
  // is appended to it.
  testing_support::WriteFile(cdnFolder.Path() / "AssetsBundles" / "android" / "a.bin", "abc");
  testing_support::LoopbackCdn cdn(cdnFolder.Path());
  launcher.m_CdnUrl = cdn.BaseUrl() + "/";
  Probe::SubDir(launcher) = "AssetsBundles";
  Probe::LocalManifest(launcher) = Manifest(1, {{"/", "a.bin", 3, FileMgr::FileState::NeedUpdate}});
  Probe::ServerManifest(launcher) = Manifest(2, {{"/", "a.bin", 3, FileMgr::FileState::None}});
  launcher.SetState(LoadState::LoadFiles);
  Step();
  ASSERT_EQ(State(), LoadState::InLoading);
  // The action of this state drops both manifests in the next frame, while the download that is
  // already running goes on. The file therefore arrives when there is no signature left to compare
  // it with.
  launcher.SetState(LoadState::CheckGameVersion);  // as the game code may
  const auto verifyFailed = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the reply's real time
    return Logs().Count("LauncherMain: cannot verify /a.bin", LogType::Error) > 0;
  };
  // The clock of the frames is virtual but the reply travels in real time, so the frame limit is
  // large: 5000 frames with a pause of 2 ms each allow at least 10 s.
  ASSERT_GT(RunUntil(verifyFailed, 5000), 0) << Logs().Dump();
  // The log is searched instead of the current state, because the check started above goes on as
  // well and can change the state on its own.
  EXPECT_TRUE(Logs().Contains("-> LoadPatchError")) << Logs().Dump();
  EXPECT_FALSE(fs::exists(FileMgr::GetLocalSavePath() + "/a.bin")) << "an unverified file leaves the store";
  EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
}

// ---- the delayed call -----------------------------------------------------------

TEST_F(LauncherMainTest, DelayCallWaitsOneFrameUpToTwoMillisecondsElseGameTime) {
  struct Case {
    float delay;
    float timeScale;
    int frame;  // the frame that runs the call; 0: none within 20 frames
  };
  // A time scale of 0 stops game time, so it separates the two ways of waiting: up to 0.002 s the
  // call comes in the next frame, while 0.003 s needs game time and does not come at all. With
  // running time, 1 s takes 4 frames at full speed, and 8 at half speed, where a frame adds 0.125
  // s.
  const Case cases[] = {{0.002f, 0, 1}, {0, 0, 1}, {-1, 0, 1}, {0.003f, 0, 0}, {1, 1, 4}, {1, 0.5f, 8}};
  LauncherMain& launcher = Start();
  RunToBoundAndHold();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " at time scale " << c.timeScale);
    engine::Time::SetGameSpeed(c.timeScale);
    int calls = 0;
    launcher.DelayCall(c.delay, [&calls] { ++calls; });
    const int frame = RunUntil([&calls] { return calls > 0; }, 20);
    EXPECT_EQ(frame, c.frame == 0 ? -1 : c.frame);
    // At normal speed the call that was held back gets its game time and runs within these 2 s.
    // The count is therefore 1 for all rows, both for the late call and for those that must not
    // run again.
    engine::Time::SetGameSpeed(1);
    Step(8);
    EXPECT_EQ(calls, 1) << "the call runs once";
  }
}

// ---- channel identity -----------------------------------------------------------

TEST(ChannelConfig, HoldsTheDefaultIdentity) {
  // Other tests change this static value, so the check holds after them because the fixture's
  // TearDown sets it back to "quick".
  EXPECT_EQ(ChannelConfig::CHANNEL_ID, "quick");
  EXPECT_EQ(ChannelConfig::PRODUCT_NAME, "星棋录");
  EXPECT_EQ(ChannelConfig::COMPANY_NAME, "临川青禾网络");
  EXPECT_EQ(ChannelConfig::BUNDLE_ID, "com.hanmojzq.jzq");
  EXPECT_EQ(ChannelConfig::bundleVersionCode, 500);
  EXPECT_EQ(ChannelConfig::VERSION_ASSETS, 1200);
  EXPECT_EQ(LauncherMain::S_LAUNCHER_VER, 3000);
}

}  // namespace
