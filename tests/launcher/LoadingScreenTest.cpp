// The loading screen on the sample start-up scene and the virtual clock:
// where the background and loading-screen bundles come from, what a bad
// bundle leaves behind, running the two routines again, the binding of the
// panel and its dialogs, the lines, the cellular question, the logo
// carousel, the fades and the forced update. Frames are 0.25 s long unless a
// test says otherwise, so that every deadline falls on a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "examples/SampleRelease.h"
#include "bridge/BridgeComponents.h"
#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "platform/assets/Bundle.h"
#include "platform/assets/Template.h"
#include "platform/assets/Zip.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "tests/launcher/LauncherMainProbe.h"
#include "tests/launcher/StoreTesting.h"
#include "tests/testing/AppPackage.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::LogType;
using engine::SceneObject;
using Launcher::FileMgr;
using Launcher::LauncherMain;
using Launcher::LoadState;
using Probe = Launcher::LauncherMainProbe;
using testing_support::TestScene;

// A quarter second is exact in binary, so sums of frames are too, and tests can compare clock
// times such as 5 or 1.5 with plain equality.
constexpr double kFrame = 0.25;
// ChecksStarted counts this text in the log; if the launcher logged another text there, RunToCheck
// would run out of frames.
constexpr const char* kCheckStarted = "CCCTimee >>> ";  // the first line of the update check
constexpr const char* kStorePage = "https://store.example.com/app.apk";
// Each entry is "dialog/button" below the loading screen. Press relies on that shape, cutting the
// path at its first slash to find the dialog to open.
constexpr const char* kButtonPaths[] = {"NetWorkAlert/Keepon", "NetWorkAlert/Cancel", "QuitAlert/Quit",
                                        "QuitAlert/Cancel", "ForceQuitAlert/Quit"};

// Every occurrence is replaced, and the search resumes behind the inserted text. That lets `to`
// contain `from`, as when "interactable": true becomes itself plus a listeners field. `from` must
// not be empty, since the loop would then never end. A text without `from` comes back unchanged
// and without a warning.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The sample loading-screen template with its background sprite set to `mark`.
std::string PanelTemplate(const std::string& mark) {
  // The mark takes the place of the sprite name in the sample file. Tests read it back with
  // SpriteOf to tell which copy of the bundle a bound screen was made from.
  const fs::path file = examples::SourceFolder() / "bundles" / "launcherui" / "launcherui.json";
  return Replaced(testing_support::ReadFile(file), "loading_panel_bundle", mark);
}

// A background template whose sprite is `mark`, with `logos` logos under "Logos".
std::string BackgroundTemplate(const std::string& mark, int logos = 3) {
  std::string children;
  // The comma goes before each logo but the first, so two logos give Logo0,Logo1 and none give an
  // empty list. The logos start active: a single one shown later means that the carousel hid the
  // others, while three shown mean that it never ran.
  for (int i = 0; i < logos; ++i) {
    children += std::string(i ? "," : "") + R"({"name": "Logo)" + std::to_string(i) + R"(", "active": true})";
  }
  // In each raw literal the quote before the closing parenthesis still belongs to the JSON, so
  // `mark` lands between two quotes. It is put in without escaping and must hold no quote or
  // backslash.
  return R"({"name": "bgtemplate", "components": [{"type": "Image", "fields": {"sprite": ")" + mark +
         R"("}}], "children": [{"name": "Logos", "children": [)" + children + "]}]}";
}

// The template is the only asset and therefore also the first one, which is the one the background
// reads.
std::string OneTemplateBundle(const std::string& tmpl) {
  return AsText(engine::PackBundle({{"first", AssetKind::Template, tmpl}}));
}
std::string PanelBundle(const std::string& mark) { return OneTemplateBundle(PanelTemplate(mark)); }
std::string BackgroundBundle(const std::string& mark) { return OneTemplateBundle(BackgroundTemplate(mark)); }

// A bundle whose asset list names `listed` (name, kind) while the archive holds only `present`.
std::string BundleListing(const std::vector<std::pair<std::string, std::string>>& listed,
                          const engine::ZipEntries& present) {
  // The index is written by hand so that it can name assets the archive lacks. Listing x as a
  // template and strings as a text while `present` holds just assets/x gives a bundle whose second
  // asset has no entry.
  std::string index = R"({"assets": [)";
  for (std::size_t i = 0; i < listed.size(); ++i) {
    index += std::string(i ? "," : "") + R"({"name": ")" + listed[i].first + R"(", "kind": ")" + listed[i].second +
             R"("})";
  }
  engine::ZipEntries entries = {{"bundle.json", index + "]}"}};
  entries.insert(entries.end(), present.begin(), present.end());
  // The zip writer works on a file, so the bytes take a detour over the disk. The returned string
  // is built before `dir` is destroyed.
  testing_support::TempDir dir;
  engine::WriteZipFile(dir.Path() / "b.orbel", entries);
  return testing_support::ReadFile(dir.Path() / "b.orbel");
}

const std::string& SpriteOf(const SceneObject* object) {
  // The function returns a reference, so the empty result has to outlive the call. A null object
  // and one without an Image both end here, which makes a comparison with a mark fail instead of
  // crashing the test.
  static const std::string none;
  const engine::Image* image = object ? object->Get<engine::Image>() : nullptr;
  return image ? image->sprite : none;
}

// Looks at direct children only and does not care whether they are active. Returning every match
// lets a test notice a second BgLoading that a lookup of the first match would hide.
std::vector<SceneObject*> ChildrenNamed(const SceneObject& parent, const std::string& name) {
  std::vector<SceneObject*> found;
  const engine::Transform& t = parent.GetTransform();
  for (std::size_t i = 0; i < t.CountChildren(); ++i) {
    if (t.Child(i).Owner().Name() == name) found.push_back(&t.Child(i).Owner());
  }
  return found;
}

// Walks the roots by index instead of using SceneObject::Find, so hidden objects and duplicates of
// a name are returned as well.
std::vector<SceneObject*> RootsNamed(const std::string& name) {
  std::vector<SceneObject*> found;
  const engine::Scene& scene = engine::Engine::Current().GetScene();
  for (std::size_t i = 0; i < scene.RootCount(); ++i) {
    if (scene.GetRoot(i).Name() == name) found.push_back(&scene.GetRoot(i));
  }
  return found;
}

// The -1 for a missing group lies outside the range of an alpha, so it cannot be taken for fully
// transparent (0) or fully shown (1).
float AlphaOf(const SceneObject& object) {
  const engine::AlphaGroup* group = object.Get<engine::AlphaGroup>();
  return group ? group->Alpha() : -1;
}

// Counts the presses that reach it by name, as a template's saved listener does.
class PressRecorder : public engine::Behaviour {
 public:
  int presses = 0;
  const engine::ReceiverTable& Receivers() const override {
    // The table is built on the first call and shared by all instances. The name in it must match
    // the part after the colon in the template's listener text, "Loading:OnTemplatePress".
    static const auto table = engine::ReceiverTable().Receive("OnTemplatePress", &PressRecorder::OnTemplatePress);
    return table;
  }
  void OnTemplatePress() { ++presses; }
};

// Most tests run the start-up until the update check starts (the binding's
// last step), then hold the launcher in Idle and drive the loading screen
// themselves. The app package at the data path holds what a test gives it.
class LoadingScreenTest : public ::testing::Test {
 protected:
  using Files = std::map<std::string, std::string>;  // path → bytes

  // The component types must be known before a scene or a template that names them is loaded, so
  // they are registered once, ahead of the first test.
  static void SetUpTestSuite() {
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    Launcher::RegisterLauncherComponents();
    Launcher::RegisterBridgeComponents();
    engine::ComponentRegistry::Register<PressRecorder>("Test.PressRecorder");
  }
  static void TearDownTestSuite() { engine::ComponentRegistry::Unregister("Test."); }

  void TearDown() override {
    // The scene goes first, while the values it ran with are still in place. The two addresses and
    // the game speed are static and would otherwise carry over into the next test.
    scene_.reset();
    LauncherMain::m_ApkUrl.clear();
    LauncherMain::m_TaptapUrl.clear();
    engine::Time::SetGameSpeed(1);
  }

  // A new engine on the sample start-up scene with an app package holding
  // `packaged` (names under "assets/BundleDB/") and a local store holding
  // `local`, listed in its "files.ini" with `localState` and their MD5 (or
  // `localSign`); no frame has run yet.
  LauncherMain& Start(const Files& packaged = {}, const Files& local = {}, engine::AppSettings settings = {},
                      int localState = 0, const std::optional<std::string>& localSign = std::nullopt) {
    // The old engine has to be gone before the new one is made. The assignment below would build
    // the new scene first and drop the old one afterwards, so the two would overlap. Tests with
    // several cases call Start once for each case.
    scene_.reset();
    scene_ = std::make_unique<TestScene>(std::move(settings));
    testing_support::AppPackage package;
    for (const auto& [name, bytes] : packaged) package.Add("assets/BundleDB/" + name, bytes);
    if (!packaged.empty()) package.Write(engine::Application::DataFolder());  // none: no package at all
    for (const auto& [name, bytes] : local) store_testing::PutInStore(name, bytes, localState, localSign);
    engine::LoadSceneFile((examples::SourceFolder() / "app" / "scene.json").string());
    // Looked up before any frame has run, while the scene's own copy is the one that carries this
    // name. Later an instance made from the bundle can have it too.
    sceneCopy_ = SceneObject::Find("launcherui");
    SceneObject* object = SceneObject::Find("Launcher");
    launcher_ = object ? object->Get<LauncherMain>() : nullptr;
    // The function returns a reference, so it cannot use a gtest ASSERT, which needs a void
    // function. The exception fails the test here instead of at a later null pointer.
    if (!launcher_ || !sceneCopy_) throw std::runtime_error("the sample scene lacks the launcher or its screen");
    return *launcher_;
  }
  // Both bundles, the loading screen marked "ui-packaged" and the background "bg-packaged".
  static Files PackagedBundles() {
    return {{"launcherui.orbel", PanelBundle("ui-packaged")}, {"bgloading.orbel", BackgroundBundle("bg-packaged")}};
  }
  LauncherMain& StartWithPackagedBundles(const Files& local = {}) { return Start(PackagedBundles(), local); }
  static std::string LocalFile(const std::string& name) { return FileMgr::GetLocalSavePath() + "/" + name; }

  void Step(int frames = 1, double frameSeconds = kFrame) { scene_->Step(frames, frameSeconds); }
  void RunFor(double seconds) { scene_->RunFor(seconds, kFrame); }
  int RunUntil(const std::function<bool()>& done, int maxFrames = 100, double frameSeconds = kFrame) {
    // A frame is run before each look at `done`, so the result is at least 1 even if the condition
    // already held. It is -1 when the limit is reached; 100 frames of 0.25 s are 25 s.
    for (int frame = 1; frame <= maxFrames; ++frame) {
      Step(1, frameSeconds);
      if (done()) return frame;
    }
    return -1;
  }
  // Counts over the whole log of the current scene, so Logs().Clear() sets it back to zero.
  int ChecksStarted() { return Logs().Count(kCheckStarted); }

  // Runs until the update check has started `checks` times in all, then holds the launcher.
  void RunToCheck(int checks = 1) {
    // A failing ASSERT leaves this helper only: the launcher is then not held, and the calling
    // test goes on with its next line.
    ASSERT_GT(RunUntil([&] { return ChecksStarted() >= checks; }), 0) << Logs().Dump();
    Hold();
  }
  void Hold() {
    // Setting the state alone would not be enough, because a routine that is still running could
    // move it on in a later frame. Routines that a test starts after this call run normally.
    launcher_->StopAllRoutines();
    Probe::State(*launcher_) = LoadState::Idle;
    Probe::ResetTime(*launcher_) = 0;
  }

  // Ask again after every new binding, because the reference belongs to the screen that was bound
  // at the time of the call. The log goes into the exception so that the failed binding can be
  // read from the test output.
  SceneObject& Bound() {
    SceneObject* ui = launcher_->BoundLoadingScreen();
    if (!ui) throw std::runtime_error("no loading screen bound\n" + Logs().Dump());
    return *ui;
  }
  // Gives null when nothing lies at the path. Hidden nodes are found too, which is how the tests
  // reach the dialogs that the binding has just hidden.
  SceneObject* BoundNode(const char* path) { return Bound().GetTransform().Find(path); }
  engine::Button& BoundButton(const char* path) {
    SceneObject* node = BoundNode(path);
    engine::Button* button = node ? node->Get<engine::Button>() : nullptr;
    if (!button) throw std::runtime_error(std::string("no button at ") + path);
    return *button;
  }
  // Opens the dialog of `path` (as its opener would) and presses the button at `path`.
  bool Press(const std::string& path) {
    // For "QuitAlert/Cancel" the dialog is "QuitAlert". The dialog is opened first because binding
    // leaves it hidden, and it must exist. Tests that check whether a dialog was opened use
    // BoundButton and Click instead.
    const std::string dialog = path.substr(0, path.find('/'));
    BoundNode(dialog.c_str())->Activate(true);
    return BoundButton(path.c_str()).Click();
  }
  // Looked up on each call, since Start replaces the whole scene. The result is dereferenced at
  // once, so use it only while MainBgSky is active and has its "bg".
  static SceneObject& Background() { return *SceneObject::Find("MainBgSky/bg"); }

  // The clock times (from now) at which a child of `logos` stands shown and
  // fully transparent after a frame: the frames that start a fade-in.
  std::vector<double> FadeInTimes(const SceneObject& logos, double seconds) {
    // A frame is run before each look, and times are those after the frame. A fade-in begun just
    // before the call is not counted as long as game time runs, because its alpha has left 0 after
    // the first frame. With game time stopped, the same logo would be counted on every frame.
    std::vector<double> times;
    const double start = scene_->Clock().NowSeconds();
    const double end = start + seconds;
    while (scene_->Clock().NowSeconds() < end) {
      Step();
      const engine::Transform& t = logos.GetTransform();
      for (std::size_t i = 0; i < t.CountChildren(); ++i) {
        const SceneObject& logo = t.Child(i).Owner();
        if (logo.IsSelfActive() && AlphaOf(logo) == 0) times.push_back(scene_->Clock().NowSeconds() - start);
      }
    }
    return times;
  }
  // A "Logos" node with `count` hidden logos, outside any bundle.
  static SceneObject& MakeLogos(int count) {
    SceneObject& logos = SceneObject::Create("Logos");
    // They begin hidden so that a logo found shown later was shown by the carousel.
    for (int i = 0; i < count; ++i) SceneObject::Create("Logo" + std::to_string(i), &logos).Activate(false);
    return logos;
  }
  static std::vector<SceneObject*> Shown(const SceneObject& logos) {
    std::vector<SceneObject*> shown;
    const engine::Transform& t = logos.GetTransform();
    for (std::size_t i = 0; i < t.CountChildren(); ++i) {
      // This is the logo's own flag; whether its parents are active plays no part.
      if (t.Child(i).Owner().IsSelfActive()) shown.push_back(&t.Child(i).Owner());
    }
    return shown;
  }

  testing_support::LogCapture& Logs() { return scene_->Logs(); }

  // Owns the engine, the clock and the log capture of the current start-up. The two pointers below
  // point into it and are set anew by each Start.
  std::unique_ptr<TestScene> scene_;
  LauncherMain* launcher_ = nullptr;
  // The loading screen that the scene file brings along. Once a bundle's screen has replaced it,
  // the object is destroyed and the pointer must not be followed.
  SceneObject* sceneCopy_ = nullptr;
};

// ---- where the screens come from --------------------------------------------------

TEST_F(LoadingScreenTest, OnIosTheSceneCopyIsBoundOnTheFirstFrameAndNoBundleIsFetched) {
  engine::AppSettings ios;
  ios.platform = engine::Platform::IOS;
  // Good bundles are packaged all the same, so their not being used comes from the platform and
  // not from a missing file.
  Start(PackagedBundles(), {}, ios);
  Step();
  EXPECT_EQ(ChecksStarted(), 1) << "the check starts on the first frame";
  EXPECT_EQ(launcher_->BoundLoadingScreen(), sceneCopy_);
  // Forty frames are 10 s, enough for a late fetch to show up in the log or in the scene.
  Step(40);
  EXPECT_EQ(Logs().Count("LLLLLLLLLLLLLoad Loading BgCameraFrom Path"), 0);
  EXPECT_EQ(SceneObject::Find("BgLoading"), nullptr);
  ASSERT_EQ(Background().GetTransform().CountChildren(), 1u) << "the background stays as the scene has it";
  EXPECT_TRUE(Background().GetTransform().Find("hallbg")->IsSelfActive());
  EXPECT_EQ(RootsNamed("launcherui"), std::vector<SceneObject*>{sceneCopy_});
  EXPECT_EQ(launcher_->BoundLoadingScreen(), sceneCopy_);
}

TEST_F(LoadingScreenTest, ALocalBundleIsPreferredToThePackagedOne) {
  struct Case {
    bool localBackground;
    bool localScreen;
  };
  // All four combinations are run to show that the two bundles choose their source independently
  // of each other.
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "local background " << c.localBackground << ", local screen " << c.localScreen);
    Files local;
    if (c.localBackground) local["bgloading.orbel"] = BackgroundBundle("bg-local");
    if (c.localScreen) local["launcherui.orbel"] = PanelBundle("ui-local");
    StartWithPackagedBundles(local);
    RunToCheck();

    // A local file has a plain file address. The packaged one names the package as an archive,
    // with "!/" between the archive and the path inside it.
    const std::string url = c.localBackground ? "file:///" + LocalFile("bgloading.orbel")
                                              : "jar:file://" + engine::Application::DataFolder() +
                                                    "!/assets/BundleDB/bgloading.orbel";
    // The two spaces before the address are part of the logged text. The count of 1 also rules out
    // a second attempt from the other source.
    EXPECT_EQ(Logs().Count("LLLLLLLLLLLLLoad Loading BgCameraFrom Path  " + url, LogType::Log), 1) << Logs().Dump();
    const std::vector<SceneObject*> placed = ChildrenNamed(Background(), "BgLoading");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(SpriteOf(placed[0]), c.localBackground ? "bg-local" : "bg-packaged");
    EXPECT_TRUE(placed[0]->IsSelfActive());
    // The scene's own picture under "bg" is hidden once the bundle's background stands beside it.
    EXPECT_FALSE(Background().GetTransform().Find("hallbg")->IsSelfActive());
    EXPECT_EQ(Shown(*placed[0]->GetTransform().Find("Logos")).size(), 1u) << "the carousel shows one logo";

    EXPECT_EQ(SpriteOf(BoundNode("Background")), c.localScreen ? "ui-local" : "ui-packaged");
    Step();  // the scene copy goes at the end of the frame it was destroyed in
    EXPECT_EQ(RootsNamed("launcherui"), std::vector<SceneObject*>{&Bound()}) << "the scene copy is replaced";
    // The lines must point into the new screen. A pointer kept from the scene copy would refer to
    // an object that is gone by now.
    EXPECT_EQ(Probe::Tip(*launcher_), BoundNode("Loading/TipStr")->Get<engine::Text>());
  }
}

// A local bundle is used only when the stored "files.ini" lists it with
// `ST` 0 and its MD5: a first launch has read no manifest yet.
TEST_F(LoadingScreenTest, ALocalBundleThatIsNotListedAsVerifiedIsNotUsed) {
  struct Case {
    const char* what;
    int state;
    std::optional<std::string> sign;  // none: the file's MD5
  };
  // Each case breaks one of the two conditions and keeps the other, so neither the state nor the
  // MD5 is enough alone.
  const Case cases[] = {{"listed with ST 1", 1, std::nullopt},
                        {"listed with ST 0 and another MD5", 0, "0123456789abcdef0123456789abcdef"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Files local{{"bgloading.orbel", BackgroundBundle("bg-local")}, {"launcherui.orbel", PanelBundle("ui-local")}};
    Start(PackagedBundles(), local, {}, c.state, c.sign);
    RunToCheck();
    const std::vector<SceneObject*> placed = ChildrenNamed(Background(), "BgLoading");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(SpriteOf(placed[0]), "bg-packaged");
    EXPECT_EQ(SpriteOf(BoundNode("Background")), "ui-packaged");
    for (const std::string name : {"bgloading.orbel", "launcherui.orbel"}) {
      EXPECT_EQ(Logs().Count("LauncherMain: [" + LocalFile(name) + "] ", LogType::Warning), 1) << Logs().Dump();
    }
    // One warning for each of the two bundles; the loop above has already matched them to their
    // files.
    EXPECT_EQ(Logs().Count(": the packaged copy is used", LogType::Warning), 2);
  }
}

TEST_F(LoadingScreenTest, ABadOrMissingBundleTakesTheFailurePathAndTheOtherBundleStillComes) {
  struct Case {
    std::string bundle;  // "bgloading" or "launcherui"
    const char* what;
    std::optional<std::string> local;  // none: neither a local nor a packaged copy
    const char* logged;  // a part of the failure's text logged at the plain level; nullptr: nothing
    bool used;
  };
  std::vector<Case> cases;
  for (const std::string bundle : {"bgloading", "launcherui"}) {
    const bool background = bundle == "bgloading";
    const std::string tmpl = background ? BackgroundTemplate("bg-local") : PanelTemplate("ui-local");
    // Each entry fails at a different step. The text bundle opens but has the wrong kind in first
    // place, although a good template follows. Cutting at 200 bytes loses the end of the archive,
    // where a zip keeps its directory. The hand-written lists name assets that have no data.
    const std::vector<Case> bad = {
        {bundle, "absent", std::nullopt, nullptr, false},
        {bundle, "first asset a text",
         AsText(engine::PackBundle({{"readme", AssetKind::Text, "hi"}, {"x", AssetKind::Template, tmpl}})),
         "template expected, got text", false},
        {bundle, "not a bundle", "not a zip at all", "not a bundle", false},
        {bundle, "cut short", OneTemplateBundle(tmpl).substr(0, 200), "BUNDLE: [", false},
        {bundle, "the first listed asset missing", BundleListing({{"x", "template"}}, {}), "has no entry", false},
        // The background reads its first asset only; the loading screen reads them all.
        {bundle, "a later listed asset missing",
         BundleListing({{"x", "template"}, {"strings", "text"}}, {{"assets/x", tmpl}}),
         background ? nullptr : "has no entry", background},
    };
    cases.insert(cases.end(), bad.begin(), bad.end());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle + ": " + c.what);
    const std::string file = c.bundle + ".orbel";
    const bool background = c.bundle == "bgloading";
    Files packaged = PackagedBundles();
    Files local;
    if (c.local) {
      local[file] = *c.local;  // the packaged copy stays good and is not tried
    } else {
      // "Absent" takes the packaged copy away as well, so there is nothing left to fetch.
      packaged.erase(file);
    }
    Start(packaged, local);
    RunToCheck();
    // One more frame, so that objects destroyed during the failure are really gone before the
    // roots are counted.
    Step();

    if (c.logged) {
      EXPECT_EQ(Logs().Count(c.logged, LogType::Log), 1) << Logs().Dump();
      // The file name in brackets appears once over all log levels, so the failure is reported for
      // the right bundle and not repeated at another level.
      EXPECT_EQ(Logs().Count("[" + file + "]"), 1) << Logs().Dump();
    } else {
      EXPECT_EQ(Logs().Count("BUNDLE:"), 0) << Logs().Dump();
      // Only the background's address line names a bundle: a failed fetch logs nothing.
      EXPECT_EQ(Logs().Count(file), background ? 1 : 0) << Logs().Dump();
    }
    // The failure is caught and logged as a plain line; it must not surface as an exception from a
    // routine.
    EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
    const std::vector<SceneObject*> placed = ChildrenNamed(Background(), "BgLoading");
    if (background) {
      ASSERT_EQ(placed.size(), c.used ? 1u : 0u);
      if (c.used) {
        EXPECT_EQ(SpriteOf(placed[0]), "bg-local");
      }
      // The scene's picture stays shown exactly when no background was placed, so the screen is
      // not left without one.
      EXPECT_EQ(Background().GetTransform().Find("hallbg")->IsSelfActive(), !c.used);
      EXPECT_EQ(SpriteOf(BoundNode("Background")), "ui-packaged") << "start-up goes on with the loading screen";
    } else {
      ASSERT_EQ(placed.size(), 1u);
      // With no usable bundle the launcher binds the copy from the scene. That copy must not have
      // been destroyed or hidden in advance.
      EXPECT_EQ(launcher_->BoundLoadingScreen(), sceneCopy_) << "the scene copy is used";
      EXPECT_TRUE(sceneCopy_->IsSelfActive());
      EXPECT_EQ(RootsNamed("launcherui"), std::vector<SceneObject*>{sceneCopy_}) << "nothing of the bundle is left";
      EXPECT_EQ(Probe::Tip(*launcher_), BoundNode("Loading/TipStr")->Get<engine::Text>());
    }
  }
}

TEST_F(LoadingScreenTest, ABackgroundThatCannotBePlacedStaysWhereItWasMadeAndStartUpGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> breakScene;
    const char* logged;
  };
  // The two cases break different links of the path: the first makes the top node inactive, the
  // second leaves it but takes away the child by renaming it.
  const Case cases[] = {
      {"no active MainBgSky", [] { SceneObject::Find("MainBgSky")->Activate(false); }, "MainBgSky"},
      {"no bg", [] { SceneObject::Find("MainBgSky/bg")->SetName("elsewhere"); }, "no \"bg\" under /MainBgSky"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithPackagedBundles();
    // Runs after the scene is loaded and before the first frame, so the launcher meets the broken
    // scene when it comes to place the background.
    c.breakScene();
    RunToCheck();
    EXPECT_EQ(Logs().Count(c.logged, LogType::Log), 1) << Logs().Dump();
    const std::vector<SceneObject*> made = RootsNamed("BgLoading");
    ASSERT_EQ(made.size(), 1u) << "the instance stays at the top of the scene";
    EXPECT_TRUE(made[0]->IsSelfActive());
    EXPECT_EQ(Shown(*made[0]->GetTransform().Find("Logos")).size(), 3u) << "no carousel started";
    EXPECT_EQ(SpriteOf(BoundNode("Background")), "ui-packaged");
  }
}

TEST_F(LoadingScreenTest, TheBundlesScreenIsBoundATenthOfARealSecondLaterAndTheSceneCopyAtOnce) {
  // One frame is shorter than 0.1 s and two are 0.125 s. With one frame for the fetch, the
  // bundle's screen is bound on frame 1 + 2 = 3; without a bundle no delay follows the fetch and
  // it is frame 1.
  constexpr double kShortFrame = 1.0 / 16;  // 0.0625 s: the delay ends on the second frame after it starts
  struct Case {
    bool bundle;
    int framesToCheck;  // from the frame that starts the routine; its fetch ends on the next frame
  };
  for (const Case& c : {Case{true, 3}, Case{false, 1}}) {
    SCOPED_TRACE(c.bundle ? "bundle" : "scene copy");
    if (c.bundle) {
      StartWithPackagedBundles();
    } else {
      Start();
    }
    // With game time stopped, a delay counted in game time would never end. Reaching the check
    // shows that the delay uses real time.
    engine::Time::SetGameSpeed(0);
    // This transition is logged in the frame that starts the routine, which makes it the zero
    // point for the count on the next line.
    ASSERT_GT(RunUntil([&] { return Logs().Contains("state: RefreshLauncherUi -> Idle"); }, 100, kShortFrame), 0);
    EXPECT_EQ(RunUntil([&] { return ChecksStarted() > 0; }, 100, kShortFrame), c.framesToCheck);
    EXPECT_EQ(SpriteOf(BoundNode("Background")), c.bundle ? "ui-packaged" : "loading_panel_scene");
    engine::Time::SetGameSpeed(1);
  }
}

// ---- running the routines again ------------------------------------------------------

TEST_F(LoadingScreenTest, ANewBackgroundReplacesTheOneUnderBg) {
  StartWithPackagedBundles();
  RunToCheck();
  for (int again = 1; again <= 2; ++again) {
    SCOPED_TRACE(again);
    SceneObject* earlier = ChildrenNamed(Background(), "BgLoading").at(0);
    launcher_->SetState(LoadState::RefreshBgCamera);
    // This is the state that follows the background. Holding the launcher here keeps the loading
    // screen from being fetched again as well.
    ASSERT_GT(RunUntil([&] { return launcher_->GetState() == LoadState::RefreshLauncherUi; }), 0);
    Hold();
    Step();
    const std::vector<SceneObject*> placed = ChildrenNamed(Background(), "BgLoading");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NE(placed[0], earlier);
  }
  // Twelve seconds cover two carousel rounds of 5 s, so a routine left from a destroyed background
  // would have had time to touch its logos.
  RunFor(12);  // the destroyed backgrounds' carousels end quietly
  EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
  EXPECT_EQ(Logs().CountOfType(LogType::Error), 0) << Logs().Dump();
}

TEST_F(LoadingScreenTest, ANewLoadingScreenIsBoundAndAHiddenOneStays) {
  struct Case {
    const char* what;
    bool hiddenFirst;
    bool damagedAgain;  // the second run finds a damaged local copy
  };
  const Case cases[] = {{"the first screen shown", false, false},
                        {"the first screen hidden", true, false},
                        {"the first screen hidden, the bundle damaged", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithPackagedBundles();
    RunToCheck();
    // A Ref turns false when its object is destroyed, so the test can ask later whether the first
    // screen survived. A plain pointer could not tell.
    const engine::Ref<SceneObject> first = &Bound();
    // This hides the screen but does not destroy it, as the checks on `first` at the end confirm.
    if (c.hiddenFirst) Probe::DestroyLoadingUi(*launcher_);
    // The local copy is listed as verified and comes before the packaged one, so the second run
    // meets the damaged file although a good one is packaged.
    if (c.damagedAgain) store_testing::PutInStore("launcherui.orbel", "not a zip");
    launcher_->SetState(LoadState::RefreshLauncherUi);
    // The count runs from the start of the scene: the first start-up made it 1, so 2 means that
    // the second binding has finished.
    RunToCheck(2);
    Step();
    if (c.damagedAgain) {
      EXPECT_EQ(&Bound(), first.Get()) << "the screen bound before stays bound";
      EXPECT_FALSE(first->IsSelfActive());
      EXPECT_EQ(Logs().Count("[launcherui.orbel]", LogType::Log), 1);
      continue;
    }
    ASSERT_NE(&Bound(), first.Get());
    EXPECT_TRUE(Bound().IsSelfActive());
    EXPECT_EQ(Probe::Tip(*launcher_), BoundNode("Loading/TipStr")->Get<engine::Text>());
    // The dialogs have to follow the new screen too, or the back key would open one on the old
    // screen.
    EXPECT_EQ(Probe::QuitAlert(*launcher_), BoundNode("QuitAlert"));
    if (c.hiddenFirst) {
      ASSERT_TRUE(first) << "a hidden screen is not found by its name";
      EXPECT_FALSE(first->IsSelfActive());
    } else {
      EXPECT_FALSE(first) << "the shown screen is replaced";
    }
  }
}

// ---- binding ---------------------------------------------------------------------------

TEST_F(LoadingScreenTest, BindingAgainLeavesOneLauncherHandlerPerButtonAndTheTemplateListeners) {
  // Every button also carries a listener saved in the template.
  std::string panel = Replaced(PanelTemplate("ui-packaged"), "\"interactable\": true",
                               "\"interactable\": true, \"listeners\": \"Loading:OnTemplatePress\"");
  // Puts the recorder on the node that the listener text names before its colon, so a press can
  // reach it.
  panel = Replaced(panel, "\"name\": \"Loading\",",
                   "\"name\": \"Loading\", \"components\": [{\"type\": \"Test.PressRecorder\"}],");
  Start({{"launcherui.orbel", OneTemplateBundle(panel)}});
  RunToCheck();
  int otherCalls = 0;
  // An extra handler on each button besides the launcher's own. If binding merely added handlers,
  // the count below would be 3 instead of 1.
  for (const char* path : kButtonPaths) BoundButton(path).AddHandler([&otherCalls] { ++otherCalls; });
  // The dialogs are opened so that the check below shows the binding hiding them, and not just
  // their state from the first time.
  for (const char* dialog : {"NetWorkAlert", "QuitAlert", "ForceQuitAlert"}) BoundNode(dialog)->Activate(true);

  Probe::InitLoadingUi(*launcher_);
  // Binding ends by starting the update check, so the launcher has to be stopped again.
  Hold();
  for (const char* path : kButtonPaths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(BoundButton(path).CodeHandlerCount(), 1u);
    EXPECT_EQ(BoundButton(path).SavedListeners().size(), 1u);
  }
  for (const char* dialog : {"NetWorkAlert", "QuitAlert", "ForceQuitAlert"}) {
    EXPECT_FALSE(BoundNode(dialog)->IsSelfActive()) << dialog << " is hidden when bound";
  }
  // A press runs the template's listener and the launcher's handler, once each.
  ASSERT_TRUE(Press("QuitAlert/Cancel"));
  EXPECT_EQ(BoundNode("Loading")->Get<PressRecorder>()->presses, 1);
  EXPECT_FALSE(BoundNode("QuitAlert")->IsSelfActive());
  // The handler added by the test is gone for good: it neither counts nor runs.
  EXPECT_EQ(otherCalls, 0);
}

TEST_F(LoadingScreenTest, ADialogWithoutItsButtonLeavesTheOthersBoundAndHidden) {
  Start();
  RunToCheck();
  // Renaming takes the button out of reach of its path while the dialog and its other button stay
  // whole.
  BoundNode("QuitAlert/Quit")->SetName("Gone");
  const char* const others[] = {"NetWorkAlert/Keepon", "NetWorkAlert/Cancel", "QuitAlert/Cancel", "ForceQuitAlert/Quit"};
  // The handlers of the first binding are removed, so a count of 1 afterwards must come from the
  // second binding.
  for (const char* path : others) BoundButton(path).RemoveCodeHandlers();
  for (const char* dialog : {"NetWorkAlert", "QuitAlert", "ForceQuitAlert"}) BoundNode(dialog)->Activate(true);
  Logs().Clear();

  Probe::InitLoadingUi(*launcher_);
  Hold();
  for (const char* path : others) EXPECT_EQ(BoundButton(path).CodeHandlerCount(), 1u) << path;
  for (const char* dialog : {"NetWorkAlert", "QuitAlert", "ForceQuitAlert"}) {
    EXPECT_FALSE(BoundNode(dialog)->IsSelfActive()) << dialog << " is hidden when bound";
  }
  EXPECT_EQ(Logs().Count("LauncherMain: the loading screen's dialogs are incomplete: no \"Quit\" under",
                         engine::LogType::Error),
            1)
      << Logs().Dump();
  // The dialog is still remembered without its "Quit" button, because the missing button stops
  // neither the lookup of the dialog nor that of the others.
  EXPECT_EQ(Probe::QuitAlert(*launcher_), BoundNode("QuitAlert")) << "the back key still opens it";
}

// ---- lines -------------------------------------------------------------------------------

TEST_F(LoadingScreenTest, TheErrorLineIsLoggedAtErrorLevelOnlyWhenTheLogTextIsNotEmpty) {
  struct Case {
    std::string str;
    std::optional<std::string> logstring;  // none: the one-text form
    std::vector<std::string> errors;       // what is logged at error level
  };
  // The one-text form logs the same text that it shows. In the two-text form the line and the log
  // are separate: "shown" with an empty log text changes the line and logs nothing.
  const Case cases[] = {
      {"", std::nullopt, {}},
      {"下载失败", std::nullopt, {"下载失败"}},
      {"shown", std::string(), {}},
      {"", std::string("logged"), {"logged"}},
      {"shown", std::string("logged"), {"logged"}},
  };
  Start();
  RunToCheck();
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.str + "\" / " + (c.logstring ? "\"" + *c.logstring + "\"" : "one text"));
    // An old text is put in so that the cases with an empty `str` prove that the line is cleared,
    // not just left alone.
    Probe::ErrorLine(*launcher_)->text = "earlier";
    Logs().Clear();
    if (c.logstring) {
      Probe::SetError(*launcher_, c.str, *c.logstring);
    } else {
      Probe::SetError(*launcher_, c.str);
    }
    EXPECT_EQ(BoundNode("Loading/Text_Error")->Get<engine::Text>()->text, c.str);
    std::vector<std::string> logged;  // every line, with its level
    // The whole log is compared, so an extra line at any other level fails the case too.
    for (const auto& entry : Logs().Entries()) {
      logged.push_back(std::string(engine::ToString(entry.type)) + " " + entry.message);
    }
    std::vector<std::string> expected;
    for (const std::string& e : c.errors) expected.push_back("Error " + e);
    EXPECT_EQ(logged, expected);
  }
  Logs().Clear();
  Probe::SetTitle(*launcher_, "标题");
  Probe::SetTip(*launcher_, "");
  EXPECT_EQ(BoundNode("Loading/Text")->Get<engine::Text>()->text, "标题");
  EXPECT_EQ(BoundNode("Loading/TipStr")->Get<engine::Text>()->text, "");
  EXPECT_TRUE(Logs().Entries().empty()) << Logs().Dump();
}

// ---- the cellular question ------------------------------------------------------------------

TEST_F(LoadingScreenTest, TheCellularQuestionComesOnlyWhenAskedOnCellularWithTheDialog) {
  using engine::NetworkReachability;
  struct Case {
    const char* what;
    NetworkReachability network;
    bool needAsk;
    bool dialog;
    bool asked;
  };
  const Case cases[] = {
      {"cellular, asked", NetworkReachability::Cellular, true, true, true},
      {"cellular, not asked", NetworkReachability::Cellular, false, true, false},
      {"local area", NetworkReachability::LocalArea, true, true, false},
      {"not reachable", NetworkReachability::NotReachable, true, true, false},
      {"no dialog", NetworkReachability::Cellular, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    RunToCheck();
    // The network is changed after the start-up is held, so it affects just the call under test.
    engine::Application::MutableSettings().network = c.network;
    if (c.dialog) {
      // As a cancelled question leaves it.
      BoundNode("NetWorkAlert/Alert2")->Activate(true);
      BoundNode("NetWorkAlert/Keepon")->Activate(false);
    } else {
      SceneObject::Destroy(*BoundNode("NetWorkAlert"));
      // Destruction takes effect at the end of the frame, so one frame has to pass before the
      // dialog is really missing.
      Step();
    }
    // 3145733 bytes divided by 1048576 is a little over 3, and the question shows it with one
    // decimal as 3.0M.
    Probe::TotalBytes(*launcher_) = 3 * 1048576 + 5;
    launcher_->BeginToLoadPath(c.needAsk);
    // A launcher that asks stays Idle and waits for a button; otherwise the download starts
    // straight away, even when the dialog is missing.
    EXPECT_EQ(launcher_->GetState(), c.asked ? LoadState::Idle : LoadState::LoadFiles);
    if (!c.dialog) continue;
    EXPECT_EQ(BoundNode("NetWorkAlert")->IsSelfActive(), c.asked);
    if (!c.asked) continue;
    EXPECT_EQ(Probe::AlertText1(*launcher_)->text, "当前为流量模式，是否下载补丁？ \n补丁大小：3.0M");
    // The second text and the hidden button were set up above, so these checks show that asking
    // puts the dialog back into its first form.
    EXPECT_FALSE(BoundNode("NetWorkAlert/Alert2")->IsSelfActive());
    for (const char* shown : {"NetWorkAlert/Alert", "NetWorkAlert/Keepon", "NetWorkAlert/Cancel"}) {
      EXPECT_TRUE(BoundNode(shown)->IsSelfActive()) << shown;
    }
  }
}

TEST_F(LoadingScreenTest, KeeponStartsTheDownloadAndCancelLeavesTheQuestionOpenWithoutButtons) {
  for (const char* button : {"Keepon", "Cancel"}) {
    SCOPED_TRACE(button);
    const bool keepOn = std::string(button) == "Keepon";
    engine::AppSettings cellular;
    cellular.network = engine::NetworkReachability::Cellular;
    Start({}, {}, cellular);
    RunToCheck();
    launcher_->BeginToLoadPath(true);
    ASSERT_TRUE(BoundNode("NetWorkAlert")->IsSelfActive());
    // Clicked without Press, which would open the dialog itself and so hide a question that never
    // came.
    ASSERT_TRUE(BoundButton((std::string("NetWorkAlert/") + button).c_str()).Click());
    EXPECT_EQ(launcher_->GetState(), keepOn ? LoadState::LoadFiles : LoadState::Idle);
    EXPECT_EQ(BoundNode("NetWorkAlert")->IsSelfActive(), !keepOn);
    if (keepOn) continue;
    // Ten seconds of frames give a download that was merely postponed the chance to start.
    RunFor(10);
    EXPECT_EQ(launcher_->GetState(), LoadState::Idle) << "nothing more is downloaded";
    EXPECT_TRUE(BoundNode("NetWorkAlert")->IsSelfActive());
    EXPECT_TRUE(BoundNode("NetWorkAlert/Alert")->IsSelfActive());
    EXPECT_TRUE(BoundNode("NetWorkAlert/Alert2")->IsSelfActive());
    EXPECT_FALSE(BoundNode("NetWorkAlert/Keepon")->IsSelfActive());
    EXPECT_FALSE(BoundNode("NetWorkAlert/Cancel")->IsSelfActive());
  }
}

// ---- the logo carousel and the fades --------------------------------------------------------

TEST_F(LoadingScreenTest, TheCarouselShowsALogoAgainEveryFiveRealSecondsAlsoWithNoLogosYet) {
  Start();
  RunToCheck();
  // At half speed a wait of 5 game seconds would last 10 real ones, and the first expected time of
  // 5 would be missing.
  engine::Time::SetGameSpeed(0.5f);  // game time runs at half the real time
  for (int count : {0, 1}) {
    SCOPED_TRACE(testing::Message() << count << " logos");
    SceneObject& logos = MakeLogos(count);
    launcher_->ShowRandomLogo(&logos);
    if (count == 0) {
      // The first round found nothing to show. Seeing this logo at 5 s proves that the routine
      // goes on in spite of an empty node.
      SceneObject::Create("Late", &logos).Activate(false);  // only the next round can show it
    } else {
      EXPECT_TRUE(logos.GetTransform().Child(0).Owner().IsSelfActive());
      EXPECT_EQ(AlphaOf(logos.GetTransform().Child(0).Owner()), 0) << "a fade-in from fully transparent";
    }
    // Eleven seconds hold the rounds at 5 and 10 but not the one at 15. The first fade-in, begun
    // before the call, is not in the list.
    EXPECT_EQ(FadeInTimes(logos, 11), (std::vector<double>{5, 10}));
    // The last fade-in began at 10 s, so by now it has had 1 real second, or half a game second,
    // and is complete.
    EXPECT_EQ(AlphaOf(logos.GetTransform().Child(0).Owner()), 1);
    SceneObject::Destroy(logos);
  }
}

TEST_F(LoadingScreenTest, EachRoundShowsOneLogoDrawnFromAllOfThem) {
  Start();
  RunToCheck();
  // A fixed seed makes the draws the same on every run. With even draws, the chance that 30 rounds
  // miss one of three logos is about 1 in 64,000.
  engine::Time::SeedRandom(7);
  SceneObject& logos = MakeLogos(3);
  std::set<SceneObject*> drawn;
  launcher_->ShowRandomLogo(&logos);
  for (int round = 0; round < 30; ++round) {
    const std::vector<SceneObject*> shown = Shown(logos);
    ASSERT_EQ(shown.size(), 1u) << "round " << round;
    drawn.insert(shown[0]);
    // One full carousel period, so each pass of the loop looks at the next draw.
    RunFor(5);
  }
  EXPECT_EQ(drawn.size(), 3u) << "30 rounds drew only some of the logos";
}

TEST_F(LoadingScreenTest, AtFinishedTheCarouselStopsAndTheLastLogoStaysShown) {
  Start();
  RunToCheck();
  SceneObject& logos = MakeLogos(3);
  launcher_->ShowRandomLogo(&logos);
  const std::vector<SceneObject*> shown = Shown(logos);
  ASSERT_EQ(shown.size(), 1u);
  // Written straight into the state, so the carousel has to notice the change on its own.
  Probe::State(*launcher_) = LoadState::Finished;
  // Two rounds would fall into these 12 s if the carousel were still running.
  EXPECT_TRUE(FadeInTimes(logos, 12).empty());
  EXPECT_EQ(Shown(logos), shown);
  // The fade that had already begun still runs to its end, so the last logo is not left half
  // transparent.
  EXPECT_EQ(AlphaOf(*shown[0]), 1);
  // The carousel has ended: leaving Finished does not bring it back.
  Probe::State(*launcher_) = LoadState::Idle;
  EXPECT_TRUE(FadeInTimes(logos, 12).empty());

  // A carousel whose node is destroyed ends quietly.
  SceneObject& gone = MakeLogos(2);
  launcher_->ShowRandomLogo(&gone);
  SceneObject::Destroy(gone);
  RunFor(12);
  EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
}

TEST_F(LoadingScreenTest, FadesSetTheirStartAlphaAndTweenOverGameTimeWithoutShowingOrHiding) {
  struct Case {
    bool in;
    float timeScale;
    float start;
    float end;  // after a second of frames
  };
  // At time scale 1 the fade reaches its end value; at 0 the alpha keeps its start value, which
  // shows that the tween follows game time.
  const Case cases[] = {{true, 1, 0, 1}, {false, 1, 1, 0}, {true, 0, 0, 0}, {false, 0, 1, 1}};
  Start();
  RunToCheck();
  // A null object is accepted by both fades and does nothing; the test goes on if neither call
  // throws or crashes.
  LauncherMain::SetChildrenFadeIn(nullptr, 1);
  LauncherMain::SetChildrenFadeOut(nullptr, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.in ? "in" : "out") << " at time scale " << c.timeScale);
    engine::Time::SetGameSpeed(c.timeScale);
    SceneObject& hidden = SceneObject::Create("Hidden");
    hidden.Activate(false);
    (c.in ? LauncherMain::SetChildrenFadeIn : LauncherMain::SetChildrenFadeOut)(&hidden, 0.5f);
    ASSERT_EQ(hidden.GetAll<engine::AlphaGroup>().size(), 1u) << "one alpha group, added";
    EXPECT_EQ(AlphaOf(hidden), c.start);
    // Four frames are 1 s, twice the length of the 0.5 s fade.
    Step(4);
    EXPECT_EQ(AlphaOf(hidden), c.end);
    // The tween runs on a hidden object as well and leaves it hidden; showing and hiding are up to
    // the caller.
    EXPECT_FALSE(hidden.IsSelfActive());
    SceneObject::Destroy(hidden);
  }
}

// ---- the dialogs' buttons -----------------------------------------------------------------

TEST_F(LoadingScreenTest, TheForcedUpdateOpensThePackagePageWhileTheTaptapTestsFail) {
  // The page that opens is the same with and without the second address.
  for (const char* taptap : {"", "https://taptap.example.com/app"}) {
    SCOPED_TRACE(taptap);
    Start();
    RunToCheck();
    // The addresses are set after the start-up is held, so nothing in the start-up can overwrite
    // them before the press.
    LauncherMain::m_ApkUrl = kStorePage;
    LauncherMain::m_TaptapUrl = taptap;
    ASSERT_TRUE(Press("ForceQuitAlert/Quit"));
    // Comparing the whole list also rules out a second page opened by the same press.
    EXPECT_EQ(engine::Application::OpenedUrls(), std::vector<std::string>{kStorePage});
    EXPECT_EQ(Logs().Count(std::string("OOOpen Url= ") + kStorePage, LogType::Log), 1);
  }
}

TEST_F(LoadingScreenTest, ForcedUpdateQuitPressedTwiceWithinTheSecondOpensThePageTwiceAndQuitsTwice) {
  Start();
  RunToCheck();
  LauncherMain::m_ApkUrl = kStorePage;
  engine::Time::SetGameSpeed(0);  // the quit waits for real time
  const double pressed = scene_->Clock().NowSeconds();
  ASSERT_TRUE(Press("ForceQuitAlert/Quit"));
  // Two frames are 0.5 s, so the second press falls inside the one-second wait of the first.
  Step(2);
  ASSERT_TRUE(Press("ForceQuitAlert/Quit"));
  EXPECT_EQ(engine::Application::OpenedUrls(), (std::vector<std::string>{kStorePage, kStorePage}));
  // A quit request one second after each press.
  std::vector<double> quits;
  for (int frame = 0; frame < 16; ++frame) {
    Step();
    if (!engine::Application::QuitRequested()) continue;
    quits.push_back(scene_->Clock().NowSeconds());
    // The request is taken back so that the next one can be seen on its own. Left standing, it
    // would be recorded again on every later frame.
    engine::Application::CancelQuitRequest();
  }
  // The second press neither restarts nor cancels the first wait: presses at 0 and 0.5 s give
  // requests at 1 and 1.5 s.
  EXPECT_EQ(quits, (std::vector<double>{pressed + 1, pressed + 1.5}));
  EXPECT_TRUE(BoundNode("ForceQuitAlert")->IsSelfActive()) << "the dialog stays open";
}

TEST_F(LoadingScreenTest, TheQuitDialogQuitsAtOnceOrCloses) {
  for (const char* button : {"Quit", "Cancel"}) {
    SCOPED_TRACE(button);
    const bool quit = std::string(button) == "Quit";
    Start();
    RunToCheck();
    ASSERT_TRUE(Press(std::string("QuitAlert/") + button));
    // No frame is run after the press, so the request must be made within the click itself, unlike
    // the forced update with its wait of a second.
    EXPECT_EQ(engine::Application::QuitRequested(), quit);
    // Quitting leaves the dialog open, while "Cancel" closes it and requests nothing.
    EXPECT_EQ(BoundNode("QuitAlert")->IsSelfActive(), quit);
  }
}

}  // namespace
