// Rectangle sizes from anchors, the image's shown sprite and the alpha
// group's range.
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/SceneObject.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::RectLayout;
using engine::SceneObject;
using engine::Vector2;

// An anchor span is a fraction of the parent's size. For the quarter case it is (0.75 - 0.25) *
// 200 = 100 across and 0.5 * 100 = 50 down, plus a delta of 0. Stretched both ways, a negative
// delta acts as a margin: 200 - 20 = 180.
TEST(RectLayoutTest, TheSizeIsTheSizeDeltaPlusTheAnchorsSpanOfTheParent) {
  testing_support::TestScene scene;
  SceneObject& parent = SceneObject::Create("Panel");
  parent.Add<RectLayout>().sizeDelta = {200, 100};
  SceneObject& bare = SceneObject::Create("NoLayout");
  const struct {
    const char* what;
    SceneObject* parent;
    Vector2 anchorMin, anchorMax, sizeDelta, size;
  } cases[] = {
      {"anchors together", &parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 30}, {40, 30}},
      {"stretched both ways", &parent, {0, 0}, {1, 1}, {-20, -10}, {180, 90}},
      {"stretched across", &parent, {0, 0.5f}, {1, 0.5f}, {0, 30}, {200, 30}},
      {"a quarter", &parent, {0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {100, 50}},
      {"parent without a layout", &bare, {0, 0}, {1, 1}, {10, 20}, {10, 20}},
  };
  // Each case gets a new node, so no anchors carry over from the case before. Under the bare
  // parent the span counts as zero, and the delta alone is the size.
  for (const auto& c : cases) {
    RectLayout& layout = SceneObject::Create("Node", c.parent).Add<RectLayout>();
    layout.anchorMin = c.anchorMin;
    layout.anchorMax = c.anchorMax;
    layout.sizeDelta = c.sizeDelta;
    EXPECT_FLOAT_EQ(layout.Size().x, c.size.x) << c.what;
    EXPECT_FLOAT_EQ(layout.Size().y, c.size.y) << c.what;
  }
}

TEST(UiValuesTest, AnImageShowsItsOverrideSpriteAndAnAlphaGroupStaysWithinZeroToOne) {
  engine::Image image;
  image.sprite = "logo";
  EXPECT_EQ(image.ShownSprite(), "logo");
  image.overrideSprite = "logo_hot";
  EXPECT_EQ(image.ShownSprite(), "logo_hot");
  EXPECT_EQ(image.sprite, "logo");
  EXPECT_EQ(image.color.a, 1.0f);

  engine::AlphaGroup group;
  const struct {
    float set, alpha;
  } cases[] = {{0.4f, 0.4f}, {-1, 0}, {3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  // Values out of range go to the nearer end, and NaN must come out as 0. NaN compares false with
  // everything, so a clamp made of two plain comparisons would let it through.
  for (const auto& c : cases) {
    group.SetAlpha(c.set);
    EXPECT_EQ(group.Alpha(), c.alpha) << c.set;
  }
}

}  // namespace
