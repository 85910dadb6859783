// Aspect placement, camera-facing boards, delayed activation.
#include <gtest/gtest.h>

#include <string>

#include "components/LayoutHelpers.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

constexpr double kFrame = 1.0 / 16.0;

// The settings belong to the application and not to a scene, so a new size is seen by the helper
// on its next frame without rebuilding anything.
void SetScreen(int w, int h) {
  engine::Application::MutableSettings().screenWidth = w;
  engine::Application::MutableSettings().screenHeight = h;
}

void ExpectAt(const SceneObject& o, Vector3 want, const std::string& what) {
  const Vector3 p = o.GetTransform().Position();
  EXPECT_NEAR(p.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(p.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(p.z, want.z, 1e-5f) << what;
}

// The members are built before the constructor body, so the scene exists first and the 16:9 size
// is set after it but before any frame has run. The helper thus meets its reference aspect on its
// first frame.
struct Placed {
  Placed() {
    SetScreen(1920, 1080);
    centre.GetTransform().SetLocalPosition({1, 0, 0});
    object.GetTransform().SetLocalPosition({4, 2, 8});  // offset (3, 2, 8)
    helper.centrePos = &centre;
  }
  testing_support::TestScene scene;
  SceneObject& centre = SceneObject::Create("Centre");
  SceneObject& object = SceneObject::Create("Coin");
  AutoDeviceSize& helper = object.Add<AutoDeviceSize>();
};

// The offset from the centre is scaled by the ratio of the aspects. At 2:1 that is 2 / (16/9) =
// 1.125, so x goes from 3 to 3.375; at 4:3 it is (16/9) / (4/3) = 1.3333, so z goes from 8 to
// 10.6667. isX acts only on wider screens and isY only on narrower ones.
TEST(AutoDeviceSizeTest, TheOffsetStretchesOnWiderAndDeepensOnNarrowerScreens) {
  const struct {
    const char* what;
    bool isX, isY;
    int w, h;
    Vector3 want;
  } cases[] = {
      {"16:9 never moves", true, true, 1920, 1080, {4, 2, 8}},
      {"2:1 with isX", true, false, 2000, 1000, {1 + 3.375f, 2, 8}},
      {"4:3 with isY", false, true, 1600, 1200, {4, 2, 10.666667f}},
      {"isX on a narrower screen", true, false, 1600, 1200, {4, 2, 8}},
      {"isY on a wider screen", false, true, 2000, 1000, {4, 2, 8}},
  };
  for (const auto& c : cases) {
    Placed p;
    p.helper.isX = c.isX;
    p.helper.isY = c.isY;
    // One frame at 16:9 comes first, so that the helper records the unscaled offset before the
    // screen changes.
    p.scene.Step(1, kFrame);
    SetScreen(c.w, c.h);
    p.scene.Step(1, kFrame);
    ExpectAt(p.object, c.want, c.what);
    SetScreen(1920, 1080);
    p.scene.Step(1, kFrame);
    // Coming back to the exact start shows that the scaling works from the recorded offset and
    // does not build up on the current position.
    ExpectAt(p.object, {4, 2, 8}, std::string(c.what) + ", back at 16:9");
  }
}

TEST(AutoDeviceSizeTest, FollowingKeepsTheFirstOffsetOnlyWhenTheAspectChanges) {
  Placed p;
  p.helper.isFollow = true;
  p.scene.Step(1, kFrame);
  p.centre.GetTransform().SetLocalPosition({11, 0, 0});
  p.scene.Step(1, kFrame);
  ExpectAt(p.object, {4, 2, 8}, "no aspect change, no move");
  SetScreen(2000, 1000);
  p.scene.Step(1, kFrame);
  // The centre is now at x = 11 and the recorded offset is 3, hence 14. The wider screen does not
  // stretch it because isX is off here.
  ExpectAt(p.object, {14, 2, 8}, "the first offset to the moved centre");
  SceneObject::Destroy(p.centre);
  p.scene.Step(1, kFrame);
  // The methods are called directly as well, since each must cope with a destroyed centre by
  // itself and not only through the frame update.
  p.helper.Follow();
  p.helper.UpdatePos();
  ExpectAt(p.object, {14, 2, 8}, "a destroyed centre: nothing");
}

TEST(AutoDeviceSizeTest, AMissingCentreLogsThePathOnceAndTheHelperStaysStill) {
  testing_support::TestScene scene;
  SceneObject& root = SceneObject::Create("Root");
  SceneObject& coin = SceneObject::Create("Coin", &SceneObject::Create("Panel", &root));
  coin.GetTransform().SetLocalPosition({3, 0, 0});
  auto& helper = coin.Add<AutoDeviceSize>();
  // With isX on, the change to 2:1 would move the coin if it had a centre, so its staying at x = 3
  // means something.
  helper.isX = true;
  scene.Step(1, kFrame);
  SetScreen(2000, 1000);
  scene.Step(3, kFrame);
  // Four frames and a change of aspect give just one error, and its text names the object by its
  // full path from the root.
  EXPECT_EQ(scene.Logs().Count(" AutoDeviceSize 没有设置centrePos参数. nodePath:Root/Panel/Coin", engine::LogType::Error), 1)
      << scene.Logs().Dump();
  helper.UpdatePos();
  helper.Follow();
  ExpectAt(coin, {3, 0, 0}, "inert");
  SetScreen(1920, 1080);
}

TEST(BillboardTest, TheFirstSetFlagDecidesTheRotation) {
  using engine::Quaternion;
  // The pitch of 20 degrees is applied first and the turn of 30 degrees second, so the camera
  // looks both down and sideways and no two modes share a result by chance.
  const Quaternion cameraTurn = Quaternion::AngleAxis(30, {0, 1, 0}) * Quaternion::AngleAxis(20, {1, 0, 0});
  const Vector3 cameraForward = cameraTurn * Vector3{0, 0, 1};
  // Dropping y and normalising leaves only the compass direction of the view, here (0.5, 0,
  // 0.866).
  const Vector3 flatForward = engine::Normalized({cameraForward.x, 0, cameraForward.z});
  // This is the direction from the camera at (0, 5, 0) to the board at (4, 0, 10). It differs from
  // the camera's forward, which separates the round modes from the others.
  const Vector3 away = engine::Normalized(Vector3{4, 0, 10} - Vector3{0, 5, 0});
  const Vector3 flatAway = engine::Normalized({4, 0, 10});
  // With several bits set the lowest wins: 0b110101 sets modes 1, 3, 5 and 6 and behaves like mode
  // 1. In the round mode the double cross product is world up with its part along the view
  // direction removed, so it stays at right angles to forward.
  const struct {
    const char* what;
    int flags;  // bit i: mode i + 1
    Vector3 forward, up;
  } cases[] = {
      {"same as the camera", 0b000001, cameraForward, cameraTurn * Vector3{0, 1, 0}},
      {"several flags: the first", 0b110101, cameraForward, cameraTurn * Vector3{0, 1, 0}},
      {"horizontal", 0b000010, {0, -1, 0}, flatForward},
      {"vertical", 0b000100, flatForward, {0, 1, 0}},
      {"horizontal round", 0b001000, {0, -1, 0}, flatAway},
      {"vertical round", 0b010000, flatAway, {0, 1, 0}},
      {"round the camera", 0b100000, away, engine::Normalized(engine::Cross(away, engine::Cross({0, 1, 0}, away)))},
      {"no flag: the first frame's copy", 0, cameraForward, cameraTurn * Vector3{0, 1, 0}},
  };
  for (const auto& c : cases) {
    testing_support::TestScene scene;
    SceneObject& eye = SceneObject::Create("Camera");
    eye.GetTransform().SetLocalPosition({0, 5, 0});
    eye.GetTransform().SetLocalRotation(cameraTurn);
    auto& camera = eye.Add<engine::Camera>();
    SceneObject& board = SceneObject::Create("Board");
    board.GetTransform().SetLocalPosition({4, 0, 10});
    auto& b = board.Add<Billboard>();
    b.m_Camera = &camera;
    // The order of this array ties each bit to its flag and must follow the order of precedence
    // being tested.
    bool* flags[] = {&b.isSame2Camera, &b.isHorizontal, &b.isVertical, &b.isHorizontalRound, &b.isVerticalRound,
                     &b.isRoundCamera};
    for (int i = 0; i < 6; ++i) *flags[i] = (c.flags >> i) & 1;
    scene.Step(2, kFrame);
    // Forward alone would miss a roll around the view axis; together with up it fixes the whole
    // rotation.
    const Vector3 f = board.GetTransform().Forward(), u = board.GetTransform().Up();
    EXPECT_NEAR(f.x, c.forward.x, 1e-5f) << c.what;
    EXPECT_NEAR(f.y, c.forward.y, 1e-5f) << c.what;
    EXPECT_NEAR(f.z, c.forward.z, 1e-5f) << c.what;
    EXPECT_NEAR(u.x, c.up.x, 1e-5f) << c.what;
    EXPECT_NEAR(u.y, c.up.y, 1e-5f) << c.what;
    EXPECT_NEAR(u.z, c.up.z, 1e-5f) << c.what;
  }
}

TEST(DelayTest, TheObjectHidesAtItsFirstFrameAndShowsAfterTheDelayOnce) {
  testing_support::TestScene scene;
  SceneObject& zero = SceneObject::Create("Zero");
  zero.Add<Delay>().delayTime = 0;
  SceneObject& half = SceneObject::Create("Half");
  half.Add<Delay>().delayTime = 0.5f;
  SceneObject& doomed = SceneObject::Create("Doomed");
  doomed.Add<Delay>().delayTime = 0.25f;
  scene.Step(1, kFrame);
  EXPECT_TRUE(zero.IsSelfActive()) << "0: shown again by this frame's pass of delayed calls";
  EXPECT_FALSE(half.IsSelfActive());
  // The reference turns false once the object is destroyed, so it can be checked later without
  // touching freed memory.
  engine::Ref<SceneObject> doomedRef = &doomed;
  // It is destroyed while its call is still pending. That call would come due four frames later,
  // within the next seven, and must pass without an error in the log.
  SceneObject::Destroy(doomed);
  // The delay counts from the first frame, so seven more steps make 0.4375 s and the object stays
  // hidden; the eighth reaches exactly 0.5 s, as sixteenths add up without rounding.
  scene.Step(7, kFrame);  // 0.5 s
  EXPECT_FALSE(half.IsSelfActive());
  scene.Step(1, kFrame);
  EXPECT_TRUE(half.IsSelfActive());
  EXPECT_FALSE(doomedRef);
  half.Activate(false);
  half.Activate(true);
  scene.Step(20, kFrame);
  EXPECT_TRUE(half.IsSelfActive()) << "a delay runs once";
  EXPECT_EQ(scene.Logs().CountOfType(engine::LogType::Error), 0) << scene.Logs().Dump();
}

}  // namespace
