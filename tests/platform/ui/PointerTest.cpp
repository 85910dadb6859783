// UI pointer events from real input: clicks, alpha groups, toggles and a
// scroll view's drag, spring back and wheel.
#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Input;
using engine::PointerButton;
using engine::RectLayout;
using engine::SceneObject;

constexpr double kFrame = 1.0 / 16.0;

// A node of `size` whose lower-left corner is at `at` on the canvas.
SceneObject& Node(const char* name, engine::Vector2 at, engine::Vector2 size, SceneObject* parent = nullptr) {
  SceneObject& o = SceneObject::Create(name, parent);
  auto& layout = o.Add<RectLayout>();
  layout.pivot = {0, 0};
  layout.anchorMin = layout.anchorMax = {0, 0};
  layout.anchoredPosition = at;
  layout.sizeDelta = size;
  o.Add<engine::Image>();
  return o;
}

void Tap(testing_support::TestScene& scene, float x, float y) {
  Input::QueuePointer({x, y});
  Input::QueuePress(PointerButton::Left);
  scene.Step(1, kFrame);
  Input::QueueRelease(PointerButton::Left);
  scene.Step(1, kFrame);
}

TEST(UiPointerTest, ATapClicksTheTopmostButtonUnlessAnAlphaGroupForbidsIt) {
  testing_support::TestScene scene;
  SceneObject& panel = Node("Panel", {0, 0}, {200, 200});
  auto& under = Node("Under", {0, 0}, {100, 100}, &panel).Add<engine::Button>();
  auto& over = Node("Over", {50, 50}, {100, 100}, &panel).Add<engine::Button>();
  int underClicks = 0, overClicks = 0;
  under.AddHandler([&] { ++underClicks; });
  over.AddHandler([&] { ++overClicks; });
  scene.Step(1, kFrame);
  Tap(scene, 75, 75);
  Tap(scene, 25, 25);
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(underClicks, 1);
  panel.Add<engine::AlphaGroup>().interactable = false;
  Tap(scene, 75, 75);
  EXPECT_EQ(overClicks, 1) << "an alpha group that is not interactable holds the button back";
  EXPECT_FALSE(over.Click());
  EXPECT_EQ(over.CurrentState(), engine::Selectable::State::Disabled);
}

TEST(UiPointerTest, APressReleasedElsewhereDoesNotClickAndAToggleFlipsOnAClick) {
  testing_support::TestScene scene;
  auto& toggle = Node("Toggle", {0, 0}, {50, 50}).Add<engine::Toggle>();
  std::vector<bool> heard;
  toggle.onValueChanged.Add([&](bool on) { heard.push_back(on); });
  scene.Step(1, kFrame);
  Tap(scene, 10, 10);
  Input::QueuePointer({10, 10});
  Input::QueuePress(PointerButton::Left);
  scene.Step(1, kFrame);
  Input::QueuePointer({300, 300});
  Input::QueueRelease(PointerButton::Left);
  scene.Step(1, kFrame);
  Tap(scene, 10, 10);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(UiPointerTest, AnElasticViewSpringsBackAfterADragAndAClampedOneNeverLeaves) {
  for (auto type : {engine::ScrollView::MovementType::Elastic, engine::ScrollView::MovementType::Clamped}) {
    testing_support::TestScene scene;
    SceneObject& view = Node("View", {0, 0}, {100, 100});
    SceneObject& content = Node("Content", {0, 0}, {100, 300}, &view);
    content.Get<RectLayout>()->anchoredPosition = {0, -200};  // top edges together
    auto& scroll = view.Add<engine::ScrollView>();
    scroll.content = content.Get<RectLayout>();
    scroll.horizontal = false;
    scroll.movementType = type;
    scene.Step(1, kFrame);
    Input::QueuePointer({50, 50});
    Input::QueuePress(PointerButton::Left);
    scene.Step(1, kFrame);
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
    scene.Step(30, kFrame);
    EXPECT_NEAR(content.Get<RectLayout>()->anchoredPosition.y, -200, 0.01f);
    Input::QueuePointer({50, 50});
    Input::QueueScroll(-30);
    scene.Step(1, kFrame);
    EXPECT_NEAR(content.Get<RectLayout>()->anchoredPosition.y, -170, 0.01f) << "a negative wheel moves the content up";
  }
}

TEST(UiPointerTest, TheStateTintStaysApartFromTheColourAndReachesTheVertices) {
  testing_support::TestScene scene;
  SceneObject& node = Node("Button", {0, 0}, {50, 50});
  auto& image = *node.Get<engine::Image>();
  image.SetColor({1, 0, 0, 1});
  auto& button = node.Add<engine::Button>();
  button.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
  Input::QueuePointer({10, 10});
  scene.Step(1, kFrame);
  EXPECT_EQ(button.CurrentState(), engine::Selectable::State::Highlighted);
  EXPECT_EQ(image.color.r, 1.0f) << "the colour is kept";
  EXPECT_EQ(image.Tint().r, 0.5f);
  EXPECT_EQ(image.BuiltMesh().at(0).color.r, 128);
  EXPECT_EQ(image.BuiltMesh().at(0).color.g, 0);
  Input::QueuePointer({300, 300});
  scene.Step(1, kFrame);
  EXPECT_EQ(image.BuiltMesh().at(0).color.r, 255);
}

TEST(UiPointerTest, ScrollBarsShowThePositionAndMoveTheContent) {
  testing_support::TestScene scene;
  SceneObject& view = Node("View", {0, 0}, {100, 100});
  SceneObject& content = Node("Content", {0, 0}, {100, 400}, &view);
  content.Get<RectLayout>()->anchoredPosition = {0, -300};  // top edges together
  auto& scroll = view.Add<engine::ScrollView>();
  scroll.content = content.Get<RectLayout>();
  scroll.horizontal = false;
  auto& bar = SceneObject::Create("Bar").Add<engine::Scrollbar>();
  scroll.verticalScrollbar = &bar;
  scene.Step(1, kFrame);
  EXPECT_FLOAT_EQ(bar.size, 0.25f);
  EXPECT_FLOAT_EQ(bar.value, 1) << "at the top end";
  bar.SetValue(0);
  EXPECT_FLOAT_EQ(content.Get<RectLayout>()->anchoredPosition.y, 0) << "the bottom end";
  scene.Step(1, kFrame);
  EXPECT_FLOAT_EQ(bar.value, 0);
}

}  // namespace
