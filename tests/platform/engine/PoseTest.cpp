// Poses: look rotations, clamped lerp, world forms through parents, the
// rectangle's pivot and depth, and the camera's screen ray.
#include <gtest/gtest.h>

#include "platform/assets/Template.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectLayout.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Checks pose arithmetic on inputs whose results can be worked out by hand: quarter turns, a scale
// of two and a 200 by 100 screen. Vectors are compared component by component within 1e-5.
// Rotations are judged by where they carry the axes, not by their quaternion components, because q
// and -q are the same rotation. The tests that need objects start a TestScene first and create the
// objects in it.
void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(MathTest, LookRotationsPointTheForwardAxisAndKeepTheUpAxisClose) {
  const struct {
    const char* what;
    Vector3 forward, up, wantForward, wantUp;
  } cases[] = {
      {"straight ahead", {0, 0, 5}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
      {"to the right", {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {"down, up along z", {0, -1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 1}},
      {"tilted up is kept square", {0, 0, 1}, {0, 1, 1}, {0, 0, 1}, {0, 1, 0}},
      // An up along the forward: the shortest turn from z onto the forward.
      {"up along the forward", {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}},
      {"zero forward: identity", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    // The forward needs no unit length: (0, 0, 5) must act like (0, 0, 1). In the tilted case the
    // up (0, 1, 1) loses its part along the forward and leaves (0, 1, 0).
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    ExpectNear(q * Vector3{0, 0, 1}, c.wantForward, std::string(c.what) + " forward");
    // The forward alone would leave the roll around it open; the up axis pins it.
    ExpectNear(q * Vector3{0, 1, 0}, c.wantUp, std::string(c.what) + " up");
  }
}

TEST(MathTest, PositiveAnglesTurnCounterClockwiseAndLerpClamps) {
  ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 1, 0}, "about z");
  // 0.3 of the way to -26 is -7.8. A factor of 1.7 counts as 1 and gives -26 rather than -44.2,
  // and -1 counts as 0.
  EXPECT_FLOAT_EQ(engine::Lerp(0, -26, 0.3f), -7.8f);
  EXPECT_FLOAT_EQ(engine::Lerp(0, -26, 1.7f), -26);
  EXPECT_FLOAT_EQ(engine::Lerp(0, -26, -1), 0);
}

TEST(PoseTest, WorldFormsComposeTheParentsScaleRotationAndPosition) {
  testing_support::TestScene scene;
  SceneObject& parent = SceneObject::Create("Parent");
  SceneObject& child = SceneObject::Create("Child", &parent);
  engine::Transform& p = parent.GetTransform();
  engine::Transform& c = child.GetTransform();
  p.SetLocalPosition({10, 0, 0});
  p.SetLocalRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
  p.SetLocalScale({2, 2, 2});
  c.SetLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned a quarter about y to (2, 0, 0), then moved
  // by (10, 0, 0) to (12, 0, 0).
  ExpectNear(c.Position(), {12, 0, 0}, "child position");
  ExpectNear(c.Forward(), {1, 0, 0}, "child forward");
  c.SetPosition({10, 4, 0});
  // The same steps undone in reverse: (10, 4, 0) less the parent's position is (0, 4, 0), the turn
  // about y leaves that as it is, and halving gives (0, 2, 0).
  ExpectNear(c.LocalPosition(), {0, 2, 0}, "local from world");
  ExpectNear(c.Position(), {10, 4, 0}, "back to world");
  // Sets the world rotation, so the local one has to cancel the parent's quarter turn for the
  // forward to come back to +z.
  c.SetRotation(Quaternion::Identity());
  ExpectNear(c.Forward(), {0, 0, 1}, "world rotation set");
  ExpectNear(c.WorldScale(), {2, 2, 2}, "scale");
}

TEST(PoseTest, ARectanglePlacesItsPivotAndKeepsItsDepthInTheLocalPosition) {
  testing_support::TestScene scene;
  SceneObject& canvas = SceneObject::Create("Canvas");
  auto& root = canvas.Add<engine::RectLayout>();
  root.sizeDelta = {200, 100};
  root.pivot = {0, 0};
  auto& node = SceneObject::Create("Node", &canvas).Add<engine::RectLayout>();
  node.sizeDelta = {20, 10};
  node.pivot = {1, 0};
  // The position is split in two: x and y go to anchoredPosition, z goes to depth.
  node.SetLocalPosition({5, 6, -3});
  EXPECT_EQ(node.anchoredPosition.x, 5);
  EXPECT_EQ(node.depth, -3);
  const auto rect = node.CanvasRect();
  // The node hangs from the canvas's centre (100, 50), so its pivot lands on (105, 56). A pivot of
  // (1, 0) is the right end of the lower edge: the left edge is 105 - 20 = 85 and the lower edge
  // stays at 56.
  EXPECT_FLOAT_EQ(rect.min.x, 100 + 5 - 20);
  EXPECT_FLOAT_EQ(rect.min.y, 50 + 6);
  ExpectNear(node.LocalPosition(), {5, 6, -3}, "local position");
}

TEST(PoseTest, ACameraRayRunsAlongItsForwardAtTheCentreAndHalfTheFieldAtTheTop) {
  engine::AppSettings settings;
  settings.screenWidth = 200;
  settings.screenHeight = 100;
  testing_support::TestScene scene(settings);
  SceneObject& object = SceneObject::Create("Camera");
  object.GetTransform().SetLocalPosition({1, 2, 3});
  object.GetTransform().SetLocalRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
  auto& camera = object.Add<engine::Camera>();
  // The field is measured vertically: half of 90 degrees has a tangent of 1, so the ray at the top
  // edge rises as much as it goes forward. Forward (1, 0, 0) plus up (0, 1, 0) gives the direction
  // (1, 1, 0), normalized. Measured across the wider side, the slope would be only one half.
  camera.fovDegrees = 90;
  const engine::Ray centre = camera.ScreenPointToRay(100, 50);
  ExpectNear(centre.origin, {1, 2, 3}, "origin");
  ExpectNear(centre.direction, camera.Forward(), "centre");
  ExpectNear(camera.Forward(), {1, 0, 0}, "forward");
  const engine::Ray top = camera.ScreenPointToRay(100, 100);
  ExpectNear(top.direction, engine::Normalized({1, 1, 0}), "top edge");
}

TEST(PoseTest, TemplatesCarryTheLocalPoseAndACloneKeepsIt) {
  testing_support::TestScene scene;
  // The rotation is written x, y, z, w. Here y and w are both the sine and cosine of 45 degrees,
  // which is a 90 degree turn about y and takes +z to +x.
  engine::LoadSceneText(R"({"objects": [{"name": "Board", "position": [1, 2, 3], "rotation": [0, 0.70710678, 0, 0.70710678],
                            "children": [{"name": "Tip", "scale": [2, 2, 2]}]}]})");
  SceneObject* board = SceneObject::Find("Board");
  // An ASSERT rather than an EXPECT, because the next lines dereference the pointer.
  ASSERT_NE(board, nullptr);
  ExpectNear(board->GetTransform().Forward(), {1, 0, 0}, "rotation read");
  SceneObject& copy = engine::Clone(*board);
  ExpectNear(copy.GetTransform().Position(), {1, 2, 3}, "position cloned");
  ExpectNear(copy.GetTransform().Forward(), {1, 0, 0}, "rotation cloned");
  ExpectNear(copy.GetTransform().Find("Tip")->GetTransform().LocalScale(), {2, 2, 2}, "child scale cloned");
  const auto plain = engine::WriteTemplate(SceneObject::Create("Plain"));
  EXPECT_EQ(plain->Find("position"), nullptr) << "a default pose is left out";
  // A position with two numbers is refused, not filled up with a zero.
  EXPECT_THROW(engine::LoadSceneText(R"({"objects": [{"name": "Bad", "position": [1, 2]}]})"), engine::FormatError);
}

}  // namespace
