// UI pointer events from real input: clicks, alpha groups, toggles and a
// scroll view's drag, spring back and wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "tests/testing/TestScene.h"
#include "tests/testing/UiNode.h"

namespace {

using engine::Input;
using engine::PointerButton;
using engine::RectLayout;
using engine::SceneObject;

using testing_support::UiNode;

// A sixteenth of a second is exact in binary, so adding up frames brings no rounding into the
// timings.
constexpr double kFrame = 1.0 / 16.0;

// Press and release fall in separate frames, so the button is seen held for one frame before it
// goes up. The pointer stays at the tapped place afterwards, which decides what is hovered in
// later frames.
void Tap(testing_support::TestScene& scene, float x, float y) {
  Input::QueuePointer({x, y});
  Input::QueuePress(PointerButton::Left);
  scene.Step(1, kFrame);
  Input::QueueRelease(PointerButton::Left);
  scene.Step(1, kFrame);
}

TEST(UiPointerTest, ATapClicksTheTopmostButtonUnlessAnAlphaGroupForbidsIt) {
  testing_support::TestScene scene;
  SceneObject& panel = UiNode("Panel", {0, 0}, {200, 200});
  auto& under = UiNode("Under", {0, 0}, {100, 100}, &panel).Add<engine::Button>();
  auto& over = UiNode("Over", {50, 50}, {100, 100}, &panel).Add<engine::Button>();
  int underClicks = 0, overClicks = 0;
  under.AddHandler([&] { ++underClicks; });
  over.AddHandler([&] { ++overClicks; });
  scene.Step(1, kFrame);
  // The point 75, 75 lies in both buttons (0 to 100 and 50 to 150), and Over wins as the later
  // child. The point 25, 25 lies only in Under, so each button ends with one click.
  Tap(scene, 75, 75);
  Tap(scene, 25, 25);
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(underClicks, 1);
  // The group sits on the parent, so this shows that it governs buttons below it, even ones made
  // before the group was added.
  panel.Add<engine::AlphaGroup>().interactable = false;
  Tap(scene, 75, 75);
  EXPECT_EQ(overClicks, 1) << "an alpha group that is not interactable holds the button back";
  // A click made from code is refused as well, so the group's hold is not only a matter of pointer
  // events.
  EXPECT_FALSE(over.Click());
  EXPECT_EQ(over.CurrentState(), engine::Selectable::State::Disabled);
}

TEST(UiPointerTest, APressReleasedElsewhereDoesNotClickAndAToggleFlipsOnAClick) {
  testing_support::TestScene scene;
  auto& toggle = UiNode("Toggle", {0, 0}, {50, 50}).Add<engine::Toggle>();
  std::vector<bool> heard;
  toggle.onValueChanged.Add([&](bool on) { heard.push_back(on); });
  scene.Step(1, kFrame);
  Tap(scene, 10, 10);
  Input::QueuePointer({10, 10});
  Input::QueuePress(PointerButton::Left);
  scene.Step(1, kFrame);
  // The move and the release are queued for the same frame, so the button goes up with the pointer
  // already outside the toggle.
  Input::QueuePointer({300, 300});
  Input::QueueRelease(PointerButton::Left);
  scene.Step(1, kFrame);
  Tap(scene, 10, 10);
  // The first tap turns the toggle on and the last turns it off. Had the stray release counted as
  // a click, there would be three entries: true, false, true.
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(UiPointerTest, AnElasticViewSpringsBackAfterADragAndAClampedOneNeverLeaves) {
  for (auto type : {engine::ScrollView::MovementType::Elastic, engine::ScrollView::MovementType::Clamped}) {
    testing_support::TestScene scene;
    SceneObject& view = UiNode("View", {0, 0}, {100, 100});
    SceneObject& content = UiNode("Content", {0, 0}, {100, 300}, &view);
    // The content is 300 high in a view of 100, so at y = -200 its top is at -200 + 300 = 100, the
    // view's own top. Its y may run from -200 (top edges together) to 0 (bottom edges together).
    content.Get<RectLayout>()->anchoredPosition = {0, -200};  // top edges together
    auto& scroll = view.Add<engine::ScrollView>();
    scroll.content = content.Get<RectLayout>();
    scroll.horizontal = false;
    scroll.movementType = type;
    scene.Step(1, kFrame);
    Input::QueuePointer({50, 50});
    Input::QueuePress(PointerButton::Left);
    scene.Step(1, kFrame);
    // The pointer goes through 40, 20, 0 and -20, one frame each, which is 70 down from the press
    // at 50. Content that followed fully would reach -200 - 70 = -270, hence the bound checked
    // below.
    for (float y = 40; y >= -20; y -= 20) {  // drag down past the top edge
      Input::QueuePointer({50, y});
      scene.Step(1, kFrame);
    }
    const float dragged = content.Get<RectLayout>()->anchoredPosition.y;
    if (type == engine::ScrollView::MovementType::Clamped) {
      EXPECT_FLOAT_EQ(dragged, -200);
    } else {
      EXPECT_LT(dragged, -200);
      EXPECT_GT(dragged, -270) << "over the edge the content follows only part of the way";
    }
    Input::QueueRelease(PointerButton::Left);
    // Thirty frames are 1.875 seconds, the time the elastic view has to settle. The clamped view
    // has nothing to undo and must simply stay where it is.
    scene.Step(30, kFrame);
    EXPECT_NEAR(content.Get<RectLayout>()->anchoredPosition.y, -200, 0.01f);
    // The drag ended at y = -20, outside the view, so the pointer is brought back over it before
    // the wheel turns. The content then goes from -200 to -170, which is inside its range, so both
    // movement types give the same result.
    Input::QueuePointer({50, 50});
    Input::QueueScroll(-30);
    scene.Step(1, kFrame);
    EXPECT_NEAR(content.Get<RectLayout>()->anchoredPosition.y, -170, 0.01f) << "a negative wheel moves the content up";
  }
}

TEST(UiPointerTest, TheStateTintStaysApartFromTheColourAndReachesTheVertices) {
  testing_support::TestScene scene;
  SceneObject& node = UiNode("Button", {0, 0}, {50, 50});
  auto& image = *node.Get<engine::Image>();
  image.SetColor({1, 0, 0, 1});
  auto& button = node.Add<engine::Button>();
  button.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
  Input::QueuePointer({10, 10});
  scene.Step(1, kFrame);
  EXPECT_EQ(button.CurrentState(), engine::Selectable::State::Highlighted);
  EXPECT_EQ(image.color.r, 1.0f) << "the colour is kept";
  EXPECT_EQ(image.Tint().r, 0.5f);
  // The vertex colour is the image's colour times the tint: red is 1 * 0.5, which is 127.5 of 255
  // and rounds to 128, and green is 0 * 0.5 = 0. One frame is enough for the hover to reach the
  // mesh.
  EXPECT_EQ(image.BuiltMesh().at(0).color.r, 128);
  EXPECT_EQ(image.BuiltMesh().at(0).color.g, 0);
  Input::QueuePointer({300, 300});
  scene.Step(1, kFrame);
  EXPECT_EQ(image.BuiltMesh().at(0).color.r, 255);
}

TEST(UiPointerTest, ScrollBarsShowThePositionAndMoveTheContent) {
  testing_support::TestScene scene;
  SceneObject& view = UiNode("View", {0, 0}, {100, 100});
  SceneObject& content = UiNode("Content", {0, 0}, {100, 400}, &view);
  content.Get<RectLayout>()->anchoredPosition = {0, -300};  // top edges together
  auto& scroll = view.Add<engine::ScrollView>();
  scroll.content = content.Get<RectLayout>();
  scroll.horizontal = false;
  auto& bar = SceneObject::Create("Bar").Add<engine::Scrollbar>();
  scroll.verticalScrollbar = &bar;
  scene.Step(1, kFrame);
  // The bar's size is the part of the content that the view shows, 100 / 400. Its value runs from
  // 1 at y = -300 to 0 at y = 0.
  EXPECT_FLOAT_EQ(bar.size, 0.25f);
  EXPECT_FLOAT_EQ(bar.value, 1) << "at the top end";
  // Setting the value moves the content at once, without a frame. The frame after it checks that
  // the view, which also writes the bar, does not put the old position back.
  bar.SetValue(0);
  EXPECT_FLOAT_EQ(content.Get<RectLayout>()->anchoredPosition.y, 0) << "the bottom end";
  scene.Step(1, kFrame);
  EXPECT_FLOAT_EQ(bar.value, 0);
}

// Hears the pointer on its object: logs each event by the object's name and
// knows whether the pointer is inside.
class PointerLog final : public engine::Behaviour,
                         public engine::PointerEnterReceiver,
                         public engine::PointerExitReceiver,
                         public engine::PointerPressReceiver,
                         public engine::PointerReleaseReceiver,
                         public engine::PointerClickReceiver {
 public:
  // Not owned. When null, the events are not logged but `inside` is still kept, which is all that
  // the tree test below needs.
  std::vector<std::string>* log = nullptr;
  bool inside = false;
  void PointerEntered(const engine::PointerEvent&) override {
    Say("enter");
    inside = true;
  }
  void PointerExited(const engine::PointerEvent&) override {
    Say("exit");
    inside = false;
  }
  void PointerPressed(const engine::PointerEvent&) override { Say("press"); }
  void PointerReleased(const engine::PointerEvent&) override { Say("release"); }
  void PointerClicked(const engine::PointerEvent&) override { Say("click"); }

 private:
  void Say(const char* what) {
    if (log) log->push_back(std::string(what) + " " + Owner().Name());
  }
};

TEST(UiPointerTest, AReceiverOnAnImageHearsThePointerWithoutAnyButtonInTheScene) {
  testing_support::TestScene scene;
  std::vector<std::string> log;
  UiNode("Picture", {0, 0}, {50, 50}).Add<PointerLog>().log = &log;
  scene.Step(1, kFrame);
  Input::QueuePointer({10, 10});
  scene.Step(1, kFrame);
  Tap(scene, 20, 20);
  Input::QueuePointer({300, 300});
  scene.Step(1, kFrame);
  // The enter comes from the frame before the tap, and moving from 10, 10 to 20, 20 within the
  // picture brings no second one. The release is heard before the click.
  EXPECT_EQ(log, (std::vector<std::string>{"enter Picture", "press Picture", "release Picture", "click Picture",
                                           "exit Picture"}));
}

// The object under `point` as a walk over the whole scene finds it: the last
// active object in tree order whose first graphic is enabled and whose
// layout's rectangle holds the point.
SceneObject* WalkedTopmost(engine::Vector2 point) {
  // Every match overwrites the one before, so the walk must go through to the end, and null is
  // left when nothing holds the point.
  SceneObject* top = nullptr;
  engine::Engine::Current().GetScene().ForEach([&](SceneObject& o) {
    // This takes the first graphic only. An object whose first graphic is disabled is passed over
    // even if a second one is enabled.
    const auto* graphic = o.Get<engine::Graphic>();
    const auto* layout = o.Get<RectLayout>();
    if (o.IsActiveInTree() && graphic && graphic->IsEnabled() && layout && layout->CanvasRect().Contains(point)) {
      top = &o;
    }
  });
  return top;
}

TEST(UiPointerTest, TheTopmostNodeIsTheLastInTreeOrderHoweverTheTreeWasMadeAndChanged) {
  testing_support::TestScene scene;
  std::vector<PointerLog*> logs;
  // Each node made here carries a log, which lets the check compare the hover state of all of
  // them, not only of the one hit. Loose gets none, as it is made without this helper.
  auto node = [&](const char* name, engine::Vector2 at, engine::Vector2 size, SceneObject* parent) -> SceneObject& {
    SceneObject& o = UiNode(name, at, size, parent);
    logs.push_back(&o.Add<PointerLog>());
    return o;
  };
  SceneObject& canvas = node("Canvas", {0, 0}, {400, 400}, nullptr);
  SceneObject& left = node("Left", {0, 0}, {200, 400}, &canvas);
  SceneObject& right = node("Right", {150, 0}, {250, 400}, &canvas);  // overlaps Left from 150 to 200
  SceneObject& stretched = node("Stretched", {0, 0}, {-20, -20}, &right);
  auto& stretchedLayout = *stretched.Get<RectLayout>();
  stretchedLayout.anchorMin = {0, 0};  // the parent's rectangle less 20
  stretchedLayout.anchorMax = {1, 1};
  SceneObject& late = node("Late", {100, 100}, {100, 100}, nullptr);
  late.GetTransform().MoveUnder(&left.GetTransform());  // made last, now inside Left, before Right in the tree
  SceneObject& moved = node("Moved", {160, 300}, {60, 60}, &right);
  moved.GetTransform().MoveUnder(&left.GetTransform());  // Right's child goes under Left
  SceneObject& twoGraphics = node("TwoGraphics", {300, 300}, {50, 50}, &canvas);
  twoGraphics.Add<engine::Image>();
  twoGraphics.Get<engine::Image>()->SetEnabled(false);  // its first graphic is off: it is not hit
  SceneObject& hidden = node("Hidden", {0, 0}, {400, 400}, &canvas);
  hidden.Activate(false);
  SceneObject& loose = SceneObject::Create("Loose", &canvas);  // no layout: its children start at the origin
  node("UnderLoose", {10, 10}, {30, 30}, &loose);
  SceneObject& layoutLater = SceneObject::Create("LayoutLater", &canvas);
  layoutLater.Add<engine::Image>();
  logs.push_back(&layoutLater.Add<PointerLog>());
  SceneObject& stack = node("Stack", {250, 30}, {100, 60}, &canvas);
  // The children share a corner and narrow from 100 to 24, so the topmost one depends on x. At
  // 340, 40, which is 90 into the stack, only the widths 100, 96 and 92 reach, and the third child
  // wins. At 260, 40 all twenty reach, and the last wins.
  for (int i = 0; i < 20; ++i) node(i % 2 ? "StackOdd" : "StackEven", {0, 0}, {100 - 4.0f * i, 60}, &stack);
  scene.Step(1, kFrame);

  const engine::Vector2 points[] = {{5, 5},     {20, 20},   {120, 120}, {170, 200}, {170, 320}, {199, 330},
                                    {310, 310}, {260, 40},  {340, 40},  {390, 390}, {500, 500}, {15, 395},
                                    {60, 60},   {210, 210}, {175, 100}};
  // The pointer goes from point to point without a reset, so an exit missed at one point shows up
  // as a wrong `inside` at the next.
  auto check = [&](const char* when) {
    for (const auto& p : points) {
      Input::QueuePointer({p.x, p.y});
      scene.Step(1, kFrame);
      std::vector<SceneObject*> chain;
      // The pointer counts as inside the topmost object and all its ancestors, even where an
      // ancestor's own rectangle does not hold the point. With nothing hit, the chain is empty and
      // every log must be outside.
      for (SceneObject* o = WalkedTopmost(p); o;
           o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
        chain.push_back(o);
      }
      for (PointerLog* log : logs) {
        // Objects are compared by address, since the stack's children share two names between
        // them.
        const bool inChain = std::find(chain.begin(), chain.end(), &log->Owner()) != chain.end();
        EXPECT_EQ(log->inside, inChain) << when << ": " << log->Owner().Name() << " at " << p.x << ", " << p.y;
      }
    }
  };
  check("as made");
  // Until now the object had a graphic but no rectangle and could not be hit. It now covers 40 to
  // 80 both ways, which takes in the point 60, 60.
  auto& laterLayout = layoutLater.Add<RectLayout>();  // a layout added after the graphic
  laterLayout.pivot = {0, 0};
  laterLayout.anchorMin = laterLayout.anchorMax = {0, 0};
  laterLayout.anchoredPosition = {40, 40};
  laterLayout.sizeDelta = {40, 40};
  // Hidden spans the whole canvas but comes before LayoutLater and Stack among its children, so it
  // covers Left and Right while 60, 60 and 260, 40 still go to the later ones.
  hidden.Activate(true);
  check("hidden shown");
  hidden.Activate(false);
  right.GetTransform().SetLocalPosition({100, 0, 0});  // moving a parent moves what it holds
  stretchedLayout.sizeDelta = {-100, -100};
  twoGraphics.Get<engine::Image>()->SetEnabled(true);
  // Left takes its children along, Late and Moved among them, so where it overlaps Right the order
  // between the two is now reversed.
  left.GetTransform().MoveUnder(nullptr);  // Left now comes after the canvas's tree
  // Only the graphic is destroyed. The child keeps its layout and its log, and without a graphic
  // it can no longer be the topmost.
  engine::Component::Destroy(*stack.GetTransform().Child(18).Owner().Get<engine::Image>());
  scene.Step(1, kFrame);
  check("changed");
}

}  // namespace
