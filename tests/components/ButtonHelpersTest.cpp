// Button helpers: the disabled sprite (also through an alpha group), greyed
// texts and the black bound in float, per-state looks, and enter and leave
// callbacks after the button's own handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ButtonImages.h"
#include "components/ButtonState.h"
#include "components/KitComponents.h"
#include "platform/assets/Template.h"
#include "platform/engine/AssetTable.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/Json.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Color;
using engine::Input;
using engine::SceneObject;
using testing_support::TestScene;

// A sixteenth of a second is exact in binary, so repeated steps add up without rounding.
constexpr double kFrame = 1.0 / 16.0;

// Pivot and anchors at the origin with a size of 100 make the object cover 0 to 100 on both axes.
// Hence {50, 50} is inside and {500, 500} outside in the pointer tests.
SceneObject& Node(const char* name, SceneObject* parent = nullptr) {
  SceneObject& o = SceneObject::Create(name, parent);
  auto& layout = o.Add<engine::RectLayout>();
  layout.pivot = {0, 0};
  layout.anchorMin = layout.anchorMax = {0, 0};
  layout.sizeDelta = {100, 100};
  return o;
}

TEST(SetButtonImageTest, DisabledSpriteFollowsInteractableStateAlsoThroughAlphaGroup) {
  TestScene scene;
  SceneObject& panel = SceneObject::Create("panel");
  SceneObject& object = Node("button", &panel);
  auto& image = object.Add<engine::Image>();
  image.sprite = "own";
  auto& button = object.Add<engine::Button>();
  object.Add<SetButtonImage>().m_Disable = engine::SpriteName{"grey"};
  // Sprites are compared after a step each time, because the helper is given a frame to notice the
  // changed state.
  scene.Step(1, kFrame);
  EXPECT_EQ(image.ShownSprite(), "own");
  button.interactable = false;
  scene.Step(1, kFrame);
  EXPECT_EQ(image.ShownSprite(), "grey");
  button.interactable = true;
  scene.Step(1, kFrame);
  EXPECT_EQ(image.ShownSprite(), "own");
  // The button's own flag stays true here. The group sits on the parent, so the helper must go by
  // the effective state and not by the field alone.
  auto& group = panel.Add<engine::AlphaGroup>();
  group.interactable = false;
  scene.Step(1, kFrame);
  EXPECT_EQ(image.ShownSprite(), "grey");
  group.interactable = true;
  // An override set by other code does not survive the return to the interactable state: the
  // helper clears it and the image's own sprite shows.
  image.overrideSprite = "someone else's";
  scene.Step(1, kFrame);
  EXPECT_EQ(image.ShownSprite(), "own");
}

TEST(SetButtonTextDisableColorTest, BlackBoundInFloat) {
  struct Case {
    Color color;
    bool black;
  };
  // The bound lies between 0.000001, which still counts as black, and 0.00001, which does not.
  // Alpha counts too: with 0.999 the colour is no longer black.
  for (const Case c : {Case{{0, 0, 0, 1}, true}, Case{{0.000001f, 0, 0, 1}, true}, Case{{0, 0, 0, 0.999f}, false},
                       Case{{0.00001f, 0, 0, 1}, false}, Case{{1, 1, 1, 1}, false}}) {
    EXPECT_EQ(SetButtonTextDisableColor::IsBlack(c.color), c.black) << c.color.r << " " << c.color.a;
  }
}

// A ready scene for the grey-text tests: a graphic, a label below it and the helper, with the
// first frame already run.
struct Greyed {
  TestScene scene;
  engine::Image* target = nullptr;
  engine::Text* text = nullptr;
  // With a button, the helper finds its target graphic; without one it is given the graphic.
  Greyed(Color first, bool withButton) {
    SceneObject& object = Node("button");
    target = &object.Add<engine::Image>();
    // The field is written directly, so the first colour is in place before the helper exists.
    target->color = first;
    if (withButton) object.Add<engine::Button>();
    text = &SceneObject::Create("label", &object).Add<engine::Text>();
    // Three different channel values make it visible if a restore mixes them up.
    text->color = {0.1f, 0.2f, 0.3f, 1};
    auto& helper = object.Add<SetButtonTextDisableColor>();
    // The first reference is left empty on purpose; the helper must skip it and still reach the
    // second.
    helper.m_DisableTexts = {engine::Ref<engine::Text>(), engine::Ref<engine::Text>(text)};
    if (!withButton) helper.m_targetGraphic = target;
    // The helper needs its first frame before it follows the graphic's changes.
    scene.Step(1, kFrame);
  }
};

TEST(SetButtonTextDisableColorTest, TextsGreyWhileGraphicIsBlackAndComeBackAfter) {
  Greyed g({1, 1, 1, 1}, true);
  // No Step follows: SetColor itself makes the helper react, so the text is grey at once.
  g.target->SetColor({0.000001f, 0, 0, 1});
  EXPECT_EQ(g.text->color.r, 70.0f / 255.0f);
  EXPECT_EQ(g.text->color.g, 69.0f / 255.0f);
  // The graphic is still as dark, but the alpha of 0.999 no longer counts as black, so the label
  // gets back the colour it had before.
  g.target->SetColor({0, 0, 0, 0.999f});
  EXPECT_EQ(g.text->color.r, 0.1f);
  EXPECT_EQ(g.text->color.b, 0.3f);
}

TEST(SetButtonTextDisableColorTest, DestroyedHelperNoLongerRecolours) {
  Greyed g({1, 1, 1, 1}, true);
  engine::Component::Destroy(*g.target->Owner().Get<SetButtonTextDisableColor>());
  // A frame is run so that the destruction takes effect before the graphic changes. Afterwards the
  // graphic must no longer call into the helper.
  g.scene.Step(1, kFrame);
  g.target->SetColor({0, 0, 0, 1});
  EXPECT_EQ(g.text->color.r, 0.1f);
}

// The label keeps its colour although the graphic is black from the start, since the first frame
// only prepares the helper. Marking the vertices dirty triggers the check, even without a change
// of colour.
TEST(SetButtonTextDisableColorTest, BlackAtFirstFrameWaitsForTheNextDirtyMark) {
  Greyed g({0, 0, 0, 1}, false);
  EXPECT_EQ(g.text->color.r, 0.1f);
  g.target->SetVerticesDirty();
  EXPECT_EQ(g.text->color.r, 70.0f / 255.0f);
}

// ButtonState over a sequence of pointer events: which state objects show
// and what colour and sprite the object has after each.
TEST(ButtonStateTest, StatesShowTheirLookAndLeavingRestoresTheFirstFrame) {
  struct Step {
    const char* event;
    bool enterShown, downShown;
    float red;
    const char* sprite;
  };
  struct Case {
    bool enterOn, downOn;
    std::vector<Step> steps;
  };
  // With the looks switched on, enter shows enterObj, press swaps it for downObj, and leave hides
  // both and brings back red 1 and "own". With them switched off, enter and press must change
  // nothing.
  const std::vector<Case> cases = {
      {true, true, {{"enter", true, false, 0.5f, "hover"}, {"press", false, true, 0.25f, ""}, {"leave", false, false, 1, "own"}}},
      {false, false, {{"enter", false, false, 1, "own"}, {"press", false, false, 1, "own"}, {"leave", false, false, 1, "own"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enterOn);
    TestScene scene;
    SceneObject& object = Node("stateful");
    auto& image = object.Add<engine::Image>();
    image.sprite = "own";
    SceneObject& enterObj = SceneObject::Create("enterObj");
    SceneObject& downObj = SceneObject::Create("downObj");
    // Both objects start hidden, so one that is shown later must have been shown by the state.
    enterObj.Activate(false);
    downObj.Activate(false);
    auto& state = object.Add<ButtonState>();
    state.OnEnter = {c.enterOn, {0.5f, 1, 1, 1}, {"hover"}, &enterObj};
    state.OnDown = {c.downOn, {0.25f, 1, 1, 1}, {}, &downObj};  // an unset sprite clears the image's
    engine::PointerEvent event;
    // The look to restore is taken in the first frame. A leave before that must not overwrite the
    // image with values that were never taken.
    state.PointerExited(event);  // before the first frame: nothing to restore
    scene.Step(1, kFrame);
    if (!c.enterOn) {
      enterObj.Activate(true);  // shown by someone else: leaving hides it all the same
    }
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.event);
      const std::string e = s.event;
      if (e == "enter") state.PointerEntered(event);
      if (e == "press") state.PointerPressed(event);
      if (e == "leave") state.PointerExited(event);
      // In the switched-off case the test itself has shown enterObj, so its visibility is checked
      // only after the leave, which must hide it.
      if (c.enterOn || e == "leave") {
        EXPECT_EQ(enterObj.IsSelfActive(), s.enterShown);
      }
      EXPECT_EQ(downObj.IsSelfActive(), s.downShown);
      EXPECT_EQ(image.color.r, s.red);
      EXPECT_EQ(image.sprite, s.sprite);
    }
  }
}

// Real pointer input on an image with no button, toggle or scroll view anywhere.
TEST(ButtonStateTest, RealPointerInputReachesItOnAnImageAlone) {
  TestScene scene;
  SceneObject& object = Node("stateful");
  auto& image = object.Add<engine::Image>();
  auto& state = object.Add<ButtonState>();
  // The last field is the object to show; null is allowed, and the state then changes only colour
  // and sprite.
  state.OnEnter = {true, {0.5f, 1, 1, 1}, {"hover"}, nullptr};
  state.OnDown = {true, {0.25f, 1, 1, 1}, {"down"}, nullptr};
  state.OnUp = {true, {0.75f, 1, 1, 1}, {"up"}, nullptr};
  scene.Step(1, kFrame);
  // The steps build on each other: the press and the release carry no position of their own and
  // act where the enter step has put the pointer.
  const struct {
    const char* step;
    float red;
  } steps[] = {{"enter", 0.5f}, {"press", 0.25f}, {"release", 0.75f}, {"leave", 1}};
  for (const auto& s : steps) {
    const std::string step = s.step;
    if (step == "enter") Input::QueuePointer({50, 50});
    if (step == "press") Input::QueuePress(engine::PointerButton::Left);
    if (step == "release") Input::QueueRelease(engine::PointerButton::Left);
    if (step == "leave") Input::QueuePointer({500, 500});
    // Queued input takes effect in the next frame, so each step is followed by one.
    scene.Step(1, kFrame);
    EXPECT_EQ(image.color.r, s.red) << step;
  }
}

TEST(ButtonForEnterLeaveCallbackTest, CallbacksRunAfterTheButtonsOwnHandlingAndClicksStillWork) {
  TestScene scene;
  SceneObject& object = Node("hover");
  object.Add<engine::Image>();
  auto& button = object.Add<ButtonForEnterLeaveCallback>();
  std::vector<std::string> heard;
  // IsPointerInside reveals the order: it is already true here only if the button handled the
  // enter before calling back. For the exit it must already be false.
  button.m_enterCallback.Add([&] { heard.push_back(button.IsPointerInside() ? "enter after highlight" : "enter early"); });
  button.m_exitCallback.Add([&] { heard.push_back(button.IsPointerInside() ? "exit early" : "exit after"); });
  button.AddHandler([&] { heard.push_back("click"); });
  scene.Step(1, kFrame);
  Input::QueuePointer({50, 50});
  scene.Step(1, kFrame);
  // Press and release fall in separate frames with the pointer at rest, which counts as one click.
  Input::QueuePress(engine::PointerButton::Left);
  scene.Step(1, kFrame);
  Input::QueueRelease(engine::PointerButton::Left);
  scene.Step(1, kFrame);
  Input::QueuePointer({500, 500});
  scene.Step(1, kFrame);
  // Comparing the whole list also rules out repeated callbacks while the pointer stays inside.
  EXPECT_EQ(heard, (std::vector<std::string>{"enter after highlight", "click", "exit after"}));
}

}  // namespace

namespace {

// The helpers' scene fields: an OnState saved as a record, references and
// sprite names, written back as they were read.
TEST(ButtonHelpersFieldsTest, SavedFieldsReadAndWriteBack) {
  TestScene scene;
  // The template refers to sprites by name, so the names are entered in the asset table before it
  // is read.
  engine::AssetTable::Add({"hover", engine::AssetType::Sprite, 0, 0, {}});
  engine::AssetTable::Add({"grey", engine::AssetType::Sprite, 0, 0, {}});
  // Components are created from their type names, so both sets of types have to be registered
  // before Spawn.
  GamePlugin::RegisterKitComponents();
  engine::RegisterUiComponents();
  // OnDown and OnUp are left out to show that missing states keep their defaults. The reference to
  // "label" names a child that comes later in the text, so it can be resolved only once the
  // children exist.
  const char* tmpl = R"({"name": "btn", "components": [
      {"type": "Image"}, {"type": "Button"},
      {"type": "SetButtonImage", "fields": {"m_Disable": "grey"}},
      {"type": "SetButtonTextDisableColor", "fields": {"m_DisableTexts": [{"ref": "label"}, null]}},
      {"type": "ButtonState", "fields": {"OnEnter": {"isOn": true, "color": [0.5, 1, 1, 1], "sprite": "hover",
                                                    "obj": {"ref": "label"}}}}],
    "children": [{"name": "label", "components": [{"type": "Text"}]},
                 {"name": "hover", "components": [{"type": "Image"},
                   {"type": "ButtonForEnterLeaveCallback", "fields": {"interactable": false, "listeners": ":OnHover"}}]}]})";
  SceneObject& root = engine::Spawn(engine::json::Parse(tmpl));
  const auto* state = root.Get<ButtonState>();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->OnEnter.isOn);
  EXPECT_EQ(state->OnEnter.sprite.name, "hover");
  EXPECT_EQ(state->OnEnter.obj.Get(), root.GetTransform().Find("label"));
  EXPECT_FALSE(state->OnDown.isOn);
  const auto* texts = root.Get<SetButtonTextDisableColor>();
  // The null entry keeps its place, so the list has two elements and the label stays at index 0.
  ASSERT_EQ(texts->m_DisableTexts.size(), 2u);
  EXPECT_TRUE(texts->m_DisableTexts[0]);
  EXPECT_NE(engine::json::Write(engine::WriteTemplate(root)).find("\"hover\""), std::string::npos);
  const auto* hover = root.GetTransform().Find("hover")->Get<ButtonForEnterLeaveCallback>();
  EXPECT_FALSE(hover->interactable);
  EXPECT_EQ(hover->SavedListeners().size(), 1u);
  // The table is static, so it is emptied to keep these sprites out of other tests.
  engine::AssetTable::Clear();
}

}  // namespace
