// Camera fitting and the window helpers, computed in 32-bit floats.
#include "launcher/PlatformUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "launcher/DataComponent.h"
#include "launcher/RecordFile.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"

namespace Launcher {
namespace {

// Widens the vertical field of view on screens narrower than 16:9 and computes sizes that keep an
// aspect ratio. The camera pass reads the screen's aspect once, then hands each camera's recorded
// starting value to FitFieldOfView, so its result depends on that record and not on the camera's
// current value. The two resolution functions work from their arguments alone and only return a
// size.
constexpr float kDesignAspect = 1.7777778f;  // 16:9
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

}  // namespace

std::shared_ptr<RecordFile> PlatformUtil::s_CommonSaveFile;
float PlatformUtil::s_CamPreY = 1.0f;
float PlatformUtil::s_CamPreOffY = 0.0f;
const std::string PlatformUtil::KEY_FULLSCREENMODE = engine::settings_keys::kFullScreenMode;
const std::string PlatformUtil::KEY_RESOLUTION_H = engine::settings_keys::kResolutionHeight;
const std::string PlatformUtil::KEY_RESOLUTION_W = engine::settings_keys::kResolutionWidth;
const std::string PlatformUtil::KEY_GRAPHICS = engine::settings_keys::kGraphicsQuality;
std::int32_t PlatformUtil::s_OldScreen_Width = 0;
std::int32_t PlatformUtil::s_OldScreen_Height = 0;

void PlatformUtil::AutoFitMobileScreenResolution() { AutoFitHorizontalFOV(); }

float PlatformUtil::FitFieldOfView(float designFov, float aspect) {
  // Written as a negated test so that a NaN aspect (a 0 x 0 screen) also returns the design value.
  if (!(aspect < kDesignAspect)) return designFov;
  // The horizontal half-tangent is the vertical one times the aspect, so scaling by 16:9 over the
  // aspect keeps the horizontal view. At 4:3, a design value of 60 degrees gives 0.577 * 1.333 =
  // 0.770, about 75.2 degrees.
  const float half = std::tan(designFov * kDegToRad * 0.5f);
  return 2.0f * std::atan(half * kDesignAspect / aspect) * kRadToDeg;
}

void PlatformUtil::AutoFitHorizontalFOV() {
  const float aspect = static_cast<float>(engine::Application::ScreenWidth()) /
                       static_cast<float>(engine::Application::ScreenHeight());
  for (engine::Camera* camera : engine::Camera::Rendering()) {
    auto& store = GamePlugin::DataComponent::OnObject(camera->Owner());
    std::any recorded = store.GetObject("Fov");
    // Recorded before the first change; fitting the current value instead would widen the camera
    // further on each call.
    if (!recorded.has_value()) {
      store.AddObject("Fov", camera->fovDegrees);
      recorded = camera->fovDegrees;
    }
    // The pointer form yields null on another stored type, even a double, where the value form
    // would throw.
    const float* base = std::any_cast<float>(&recorded);
    if (!base) {
      engine::LogWarning("PlatformUtil: camera \"" + camera->Owner().Name() +
                         "\" skipped: its recorded \"Fov\" is not a float");
      continue;
    }
    // Tested after the recording, so this camera gets its "Fov" entry but keeps its field of view.
    if (camera->Owner().Name() == "fullCamera") continue;
    camera->fovDegrees = FitFieldOfView(*base, aspect);
  }
}

void PlatformUtil::AutoFitWinScreenResolution() {
  const int width = engine::Application::ScreenWidth();
  const int height = engine::Application::ScreenHeight();
  if (engine::Application::FullScreen()) return;
  if (std::abs(width - s_OldScreen_Width) <= 7 && std::abs(height - s_OldScreen_Height) <= 7) return;
  engine::Log("AutoFitWinScreenResolution WindowsSize Change: " + std::to_string(s_OldScreen_Width) +
              " X " + std::to_string(s_OldScreen_Height));
}

engine::Vector2 PlatformUtil::GetFixedResolution(int w, int h) {
  engine::Vector2 r{static_cast<float>(w), static_cast<float>(h)};
  // In 64 bits: INT_MIN / -1 does not fit in an int.
  const std::int64_t quotient = h == 0 ? 0 : static_cast<std::int64_t>(w) / h;
  // The division drops the fraction, so the width is cut only from 2:1 on: 2400 x 1000 gives 1777
  // x 1000, while 1900 x 1000 gives 1900 x 1068.
  if (quotient > 1) {
    r.x = std::trunc(static_cast<float>(h) * kDesignAspect);
  } else {
    r.y = std::trunc(static_cast<float>(w) / kDesignAspect);
  }
  return r;
}

engine::Vector2 PlatformUtil::GetFixfitResolution(engine::Vector2 r1, float dasp) {
  const int w = static_cast<int>(r1.x);
  const int h = static_cast<int>(r1.y);
  const float ratio = static_cast<float>(w) / static_cast<float>(h);
  // At most one side shrinks, so the result fits inside r1. With dasp 2, 1000 x 1000 gives 1000 x
  // 500 and 3000 x 1000 gives 2000 x 1000.
  const float height = ratio < dasp ? std::trunc(static_cast<float>(w) / dasp) : static_cast<float>(h);
  const float width = ratio > dasp ? std::trunc(height * dasp) : static_cast<float>(w);
  return {width, height};
}

void PlatformUtil::FixScreenResolution(const std::any& /*vo*/) {}

void PlatformUtil::FlashWindowEx() {}

}  // namespace Launcher
