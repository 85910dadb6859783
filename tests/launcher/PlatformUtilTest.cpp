// Camera fitting and the resolution helpers.
#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <string>

#include "launcher/DataComponent.h"
#include "launcher/PlatformUtil.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "tests/testing/TestScene.h"

namespace {

using Launcher::PlatformUtil;
using testing_support::TestScene;

// Checks camera fitting, the resolution helpers and the window check on screens of chosen size.
// The fitting tests make a scene first, then cameras, and call AutoFitHorizontalFOV, which finds
// the cameras itself and works from the value stored under "Fov" in the DataComponent on each
// camera's object. The resolution helpers depend on their arguments alone and need no scene.
engine::AppSettings Screen(int width, int height, bool fullScreen = true) {
  engine::AppSettings settings;
  settings.screenWidth = width;
  settings.screenHeight = height;
  settings.fullScreen = fullScreen;
  return settings;
}

// The camera belongs to the scene object made here, so the reference must not be used after the
// test's scene has ended.
engine::Camera& MakeCamera(const char* name, float fov) {
  engine::Camera& camera = engine::SceneObject::Create(name).Add<engine::Camera>();
  camera.fovDegrees = fov;
  return camera;
}

struct FitCase {
  int width, height;
  float expected;
};

class FieldOfViewFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(FieldOfViewFit, WidensNarrowScreensAndKeepsWideOnes) {
  const FitCase c = GetParam();
  TestScene scene(Screen(c.width, c.height));
  engine::Camera& camera = MakeCamera("Main", 60.0f);
  PlatformUtil::AutoFitHorizontalFOV();
  EXPECT_NEAR(camera.fovDegrees, c.expected, 0.01f);
  // The result depends on the recorded design value, not the current one.
  PlatformUtil::AutoFitHorizontalFOV();
  // Fitting from the current value would widen the camera again, from 75.18 to something larger,
  // on the second call.
  EXPECT_NEAR(camera.fovDegrees, c.expected, 0.01f);
}

// Screens of 16:9 or wider keep 60. A narrower one keeps the horizontal view of 16:9: for 1024x768
// the tangent of 30 degrees, 0.577, is multiplied by 1.778 / 1.333 to give 0.770, whose angle of
// 37.59 doubles to 75.18.
INSTANTIATE_TEST_SUITE_P(Screens, FieldOfViewFit,
                         ::testing::Values(FitCase{1280, 720, 60.0f}, FitCase{2400, 1080, 60.0f},
                                           FitCase{1024, 768, 75.18f}, FitCase{1440, 1080, 75.18f},
                                           FitCase{1920, 1200, 65.36f}, FitCase{1080, 1920, 122.55f}));

TEST(CameraFit, RecordsTheDesignValueOnceAndLeavesFullCameraAlone) {
  TestScene scene(Screen(1024, 768));
  engine::Camera& main = MakeCamera("Main", 60.0f);
  engine::Camera& full = MakeCamera("fullCamera", 60.0f);
  PlatformUtil::AutoFitHorizontalFOV();
  EXPECT_FLOAT_EQ(full.fovDegrees, 60.0f);
  // The design value is recorded even for the camera that is not fitted.
  auto* store = full.Owner().Get<GamePlugin::DataComponent>();
  ASSERT_NE(store, nullptr);
  EXPECT_FLOAT_EQ(std::any_cast<float>(store->GetObject("Fov")), 60.0f);

  // Game code changing a fitted camera sees it reset at the next refit...
  main.fovDegrees = 30.0f;
  PlatformUtil::AutoFitHorizontalFOV();
  EXPECT_NEAR(main.fovDegrees, 75.18f, 0.01f);
  // ...unless it also updates "Fov"; a none under "Fov" records the current value again.
  GamePlugin::DataComponent::OnObject(main.Owner()).AddObject("Fov", std::any());
  main.fovDegrees = 50.0f;
  PlatformUtil::AutoFitHorizontalFOV();
  // Reads the record and not the camera, whose own angle has been widened from 50 by the same
  // call.
  EXPECT_FLOAT_EQ(std::any_cast<float>(main.Owner().Get<GamePlugin::DataComponent>()->GetObject("Fov")),
                  50.0f);
}

TEST(CameraFit, ACameraWhoseRecordedFovIsNotAFloatIsSkippedWithAWarning) {
  TestScene scene(Screen(1024, 768));
  engine::Camera& odd = MakeCamera("Odd", 60.0f);
  // A value of another type under "Fov" can be neither used as an angle nor taken for a missing
  // record.
  GamePlugin::DataComponent::OnObject(odd.Owner()).AddObject("Fov", std::string("wide"));
  engine::Camera& main = MakeCamera("Main", 60.0f);
  EXPECT_NO_THROW(PlatformUtil::AutoFitHorizontalFOV());
  EXPECT_FLOAT_EQ(odd.fovDegrees, 60.0f);
  EXPECT_NEAR(main.fovDegrees, 75.18f, 0.01f) << "the other cameras are still fitted";
  EXPECT_EQ(scene.Logs().Count("PlatformUtil: camera \"Odd\" skipped", engine::LogType::Warning), 1);
}

TEST(Resolution, FixedAndFitSizes) {
  struct Case {
    int w, h;
    float x, y;
  };
  // Results are cut to whole numbers: 1080 * 9 / 16 is 607.5 and gives 607. A height of zero is
  // accepted, and the height then comes from the width: 1280 gives 720.
  for (const Case& c : {Case{1920, 1080, 1920, 1080}, Case{2400, 1080, 1920, 1080}, Case{2000, 1080, 2000, 1125},
                        Case{1024, 768, 1024, 576}, Case{1080, 1920, 1080, 607}, Case{1280, 0, 1280, 720},
                        // The quotient of the smallest int by -1 does not fit in an int.
                        Case{std::numeric_limits<int>::min(), -1, -1, -1}}) {
    const engine::Vector2 r = PlatformUtil::GetFixedResolution(c.w, c.h);
    EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
  }
  // A screen wider than the ratio keeps its height and a narrower one its width. For 1366x768, 768
  // * 1.7777778 is 1365.33, cut to 1365.
  for (const Case& c : {Case{2400, 1080, 1920, 1080}, Case{1024, 768, 1024, 576}, Case{1366, 768, 1365, 768},
                        Case{1920, 1080, 1920, 1080}}) {
    const engine::Vector2 r = PlatformUtil::GetFixfitResolution({float(c.w), float(c.h)}, 1.7777778f);
    EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
  }
}

TEST(WindowCheck, LogsOutsideFullScreenOnly) {
  {
    // The inner block ends this scene before the windowed one starts, so the two never overlap.
    TestScene scene(Screen(1280, 720, true));
    PlatformUtil::AutoFitWinScreenResolution();
    EXPECT_EQ(scene.Logs().Count("AutoFitWinScreenResolution"), 0);
  }
  TestScene scene(Screen(1280, 720, false));
  PlatformUtil::AutoFitWinScreenResolution();
  PlatformUtil::AutoFitWinScreenResolution();
  // Both calls log, so a repeated call is not suppressed when nothing has changed.
  EXPECT_EQ(scene.Logs().Count("AutoFitWinScreenResolution WindowsSize Change: 0 X 0"), 2);
}

}  // namespace
