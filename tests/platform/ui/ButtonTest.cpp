// Buttons: persistent listeners saved in a template and run-time ones added
// by code, presses, failures, and the UI types' fields through a template.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/assets/Template.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiComponents.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Button;
using engine::FieldList;
using engine::FieldValue;
using engine::SceneObject;
using testing_support::TestScene;

// Builds a panel from template text, presses its Quit button and compares the order of the
// recorded calls. Saved listeners are "path:Method" texts that reach ClickReceiver components by
// name, while handlers added by code are closures, and both end up in the same list of calls. The
// receivers are created from the template and can't capture that list, so they reach it through
// this pointer, which the fixture sets before a test and clears after it. The component types must
// be registered before a panel is spawned.
std::vector<std::string>* g_calls = nullptr;

// Stands in for a saved listener's target: the table ties the method names used in listener texts
// to member functions, and `tag` tells apart the instances on different objects of the panel.
class ClickReceiver : public engine::Behaviour {
 public:
  std::string tag;
  const engine::ReceiverTable& Receivers() const override {
    // Built on first use and shared by the instances, so the returned reference stays valid.
    static const auto table = engine::ReceiverTable()
                                  .Receive("OnQuit", &ClickReceiver::OnQuit)
                                  .Receive("OnFail", &ClickReceiver::OnFail);
    return table;
  }
  void OnQuit() { g_calls->push_back(tag + ".OnQuit"); }
  // Throws so that a test can see how a press handles a saved listener that fails.
  void OnFail() { throw std::runtime_error("saved listener failed"); }
};

// A loading-screen-like panel: the button's paths start at "launcherui".
constexpr const char* kPanel = R"({
  "name": "launcherui",
  "components": [{"type": "Test.ClickReceiver", "fields": {"tag": "root"}}],
  "children": [
    {"name": "QuitAlert",
     "components": [{"type": "Test.ClickReceiver", "fields": {"tag": "alert"}}],
     "children": [
       {"name": "Quit", "components": [
         {"type": "RectLayout", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                           "anchoredPosition": [0, -20], "sizeDelta": [-40, 30]}},
         {"type": "Image", "fields": {"sprite": "btn_quit", "overrideSprite": "btn_quit_hot", "color": [1, 1, 1, 0.5]}},
         {"type": "Button", "fields": {"interactable": true, "listeners": ":OnQuit;QuitAlert:OnQuit"}}]}]},
    {"name": "Logo", "active": false, "components": [{"type": "AlphaGroup", "fields": {"alpha": 0.25}}]}]
})";

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = &calls;
    engine::RegisterUiComponents();
    engine::ComponentRegistry::Register<ClickReceiver>("Test.ClickReceiver").Field("tag", &ClickReceiver::tag);
  }
  void TearDown() override {
    // The scene is still alive here, as fixture members are destroyed after TearDown; once g_calls
    // is null, no receiver may be called any more.
    engine::ComponentRegistry::Unregister("Test.");
    g_calls = nullptr;
  }
  // The panel, built under a canvas so that paths cannot be read from the scene's top.
  SceneObject& Panel() { return engine::Spawn(engine::json::Parse(kPanel), &canvas); }
  // Neither the path nor the component is checked, so the panel must still hold "QuitAlert/Quit"
  // with a Button on it.
  Button& QuitButton(SceneObject& panel) { return *panel.GetTransform().Find("QuitAlert/Quit")->Get<Button>(); }

  // Declared before the scene, so it is destroyed after the scene and the handlers that refer to
  // it.
  std::vector<std::string> calls;
  TestScene scene;
  SceneObject& canvas = SceneObject::Create("Canvas");
};

// The value of a registered field of the first component of type `type` on `object`.
FieldValue FieldOf(const SceneObject& object, const std::string& type, const std::string& field) {
  const engine::ComponentType* info = engine::ComponentRegistry::Find(type);
  // An unknown type leaves `info` null, so the loop is skipped and the lookup ends in the
  // logic_error below.
  for (std::size_t i = 0; info && i < object.ComponentCount(); ++i) {
    const engine::Component& c = object.ComponentAt(i);
    // typeid on a reference gives the object's real class, so this matches the registered type
    // exactly and not one derived from it. The field name must exist on that type, since the
    // result of FindField is used unchecked.
    if (std::type_index(typeid(c)) == info->type) return info->FindField(field)->get(c);
  }
  throw std::logic_error("no " + type + " on " + SceneObject::Describe(&object));
}

TEST_F(ButtonTest, UiFieldsReadBackFromAnInstantiatedTemplateAsSaved) {
  SceneObject& panel = Panel();
  const struct {
    const char* path;
    const char* type;
    const char* field;
    // The numbers are exactly representable in binary, so comparing with == holds even for a value
    // that has passed through a float.
    FieldValue value;
  } cases[] = {
      {"QuitAlert/Quit", "Button", "listeners", std::string(":OnQuit;QuitAlert:OnQuit")},
      {"QuitAlert/Quit", "Button", "interactable", true},
      {"QuitAlert/Quit", "RectLayout", "anchorMin", FieldList{0.0, 0.5}},
      {"QuitAlert/Quit", "RectLayout", "anchorMax", FieldList{1.0, 0.5}},
      {"QuitAlert/Quit", "RectLayout", "anchoredPosition", FieldList{0.0, -20.0}},
      {"QuitAlert/Quit", "RectLayout", "sizeDelta", FieldList{-40.0, 30.0}},
      {"QuitAlert/Quit", "Image", "sprite", std::string("btn_quit")},
      {"QuitAlert/Quit", "Image", "overrideSprite", std::string("btn_quit_hot")},
      {"QuitAlert/Quit", "Image", "color", FieldList{1.0, 1.0, 1.0, 0.5}},
      {"Logo", "AlphaGroup", "alpha", 0.25},
  };
  for (const auto& c : cases) {
    // Finds "Logo" as well, although the template saves that object as inactive.
    const SceneObject* object = panel.GetTransform().Find(c.path);
    ASSERT_NE(object, nullptr) << c.path;
    EXPECT_EQ(FieldOf(*object, c.type, c.field), c.value) << c.type << "." << c.field;
  }
  // The text splits at ";" into entries and at ":" into path and method; the empty path in
  // ":OnQuit" means the panel's root.
  EXPECT_EQ(QuitButton(panel).SavedListeners(),
            (std::vector<Button::SavedListener>{{"", "OnQuit"}, {"QuitAlert", "OnQuit"}}));
}

TEST_F(ButtonTest, PersistentListenersSurviveRemoveAllListenersAndRunTimeOnesDoNot) {
  Button& button = QuitButton(Panel());
  button.AddHandler([this] { calls.push_back("code 1"); });
  button.AddHandler([this] { calls.push_back("code 2"); });
  EXPECT_TRUE(button.Click());
  // Saved listeners run first, in the order of their text, then the code handlers in the order
  // they were added.
  EXPECT_EQ(calls, (std::vector<std::string>{"root.OnQuit", "alert.OnQuit", "code 1", "code 2"}));

  // Binding twice leaves one handler of the binder's.
  for (int binding = 0; binding < 2; ++binding) {
    // The first round drops "code 1" and "code 2", the second drops the "bound" of the first, so
    // one handler remains and the saved listeners are untouched.
    button.RemoveCodeHandlers();
    button.AddHandler([this] { calls.push_back("bound"); });
  }
  calls.clear();
  button.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"root.OnQuit", "alert.OnQuit", "bound"}));
  EXPECT_EQ(button.CodeHandlerCount(), 1u);
  EXPECT_EQ(button.Listeners(), ":OnQuit;QuitAlert:OnQuit");
}

TEST_F(ButtonTest, PressesAreIgnoredWhenNotInteractableHiddenOrDisabled) {
  const struct {
    const char* what;
    std::function<void(Button&)> change;
  } cases[] = {
      {"not interactable", [](Button& b) { b.interactable = false; }},
      {"dialog hidden", [](Button& b) { b.Owner().GetTransform().Parent()->Owner().Activate(false); }},
      {"disabled", [](Button& b) { b.SetEnabled(false); }},
  };
  for (const auto& c : cases) {
    // Each case gets a panel of its own, so a button switched off by one case can't hide a failure
    // in the next.
    Button& button = QuitButton(Panel());
    button.AddHandler([this] { calls.push_back("code"); });
    c.change(button);
    // Drops anything recorded while the change was made, so that the check below covers the press
    // alone.
    calls.clear();
    EXPECT_FALSE(button.Click()) << c.what;
    EXPECT_TRUE(calls.empty()) << c.what;
  }
}

TEST_F(ButtonTest, AFailingOrMissingListenerIsLoggedAndTheRestStillRun) {
  Button& button = QuitButton(Panel());
  // Four entries with four outcomes: no such object, a method that throws, an object without that
  // receiver, and one that works and comes last to show that the earlier failures did not end the
  // press.
  button.SetListeners("Missing/Node:OnQuit;:OnFail;QuitAlert:NoSuchMethod;:OnQuit");
  button.AddHandler([] { throw std::runtime_error("code listener failed"); });
  button.AddHandler([this] { calls.push_back("code"); });
  // A press counts as handled even though four of its six listeners fail.
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(calls, (std::vector<std::string>{"root.OnQuit", "code"}));
  const auto& logs = scene.Logs();
  EXPECT_EQ(logs.Count("BUTTON: [/Canvas/launcherui/QuitAlert/Quit] listener \"Missing/Node:OnQuit\": "
                       "no object \"Missing/Node\" below /Canvas/launcherui",
                       engine::LogType::Error),
            1)
      << logs.Dump();
  // Here the path was found, so the error comes from sending the message and names the target
  // object, not the button.
  EXPECT_EQ(logs.Count("ENGINE: [/Canvas/launcherui/QuitAlert] SendMessage \"NoSuchMethod\" has no receiver", engine::LogType::Error), 1);
  // The logged exception carries the receiver's type, method and object, since its own text would
  // not tell which listener threw.
  EXPECT_EQ(logs.Count("saved listener failed (in Test.ClickReceiver.OnFail on /Canvas/launcherui)",
                       engine::LogType::Exception),
            1);
  EXPECT_EQ(logs.Count("code listener failed", engine::LogType::Exception), 1);
}

TEST_F(ButtonTest, AButtonMadeByCodeResolvesItsPathsFromItsOwnObject) {
  SceneObject& object = SceneObject::Create("Btn", &canvas);
  SceneObject::Create("Inner", &object).Add<ClickReceiver>().tag = "inner";
  Button& button = object.Add<Button>();
  // In the panel, paths start at the template's root, two levels above the button; this button
  // came from no template, so "Inner" is looked up below "Btn" itself.
  button.SetListeners("Inner:OnQuit");
  button.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"inner.OnQuit"}));
}

TEST_F(ButtonTest, BadListenerTextIsAFormatErrorAndChangesNothing) {
  Button& button = QuitButton(Panel());
  button.SetListeners("a:B;;");  // empty entries are skipped
  EXPECT_EQ(button.SavedListeners(), (std::vector<Button::SavedListener>{{"a", "B"}}));
  // Taken before the failing spawns, which pass no parent, so an object left behind would show up
  // as an extra root.
  const std::size_t roots = scene.GetEngine().GetScene().RootCount();
  // The cases are a text without a colon, an empty method name, and a good entry followed by a bad
  // one, which must not be applied in part.
  for (const char* bad : {"Quit", "QuitAlert:", ":OnQuit;Cancel"}) {
    EXPECT_THROW(button.SetListeners(bad), engine::FormatError) << bad;
    const std::string tmpl = std::string(R"({"name": "broken", "components": [{"type": "Button", "fields": {"listeners": ")") +
                             bad + R"("}}]})";
    try {
      // The same bad text now arrives through a template, where the error also has to name the
      // field it came from.
      engine::Spawn(engine::json::Parse(tmpl));
      ADD_FAILURE() << bad << ": no error";
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("field \"listeners\": \"path:Method\" expected"), std::string::npos)
          << e.what();
    }
  }
  // The text is kept as it was given, empty entries included, and the three rejected texts did not
  // replace it.
  EXPECT_EQ(button.Listeners(), "a:B;;");
  EXPECT_EQ(scene.GetEngine().GetScene().RootCount(), roots);
}

}  // namespace
