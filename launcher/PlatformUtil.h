// PlatformUtil: camera fitting and the desktop window helpers. The scenes are
// laid out for 16:9 landscape; on a narrower screen every camera's vertical
// field of view is widened until the horizontal view matches the design
// view at 16:9, and wider screens keep the design value. Each camera's design
// field of view is recorded once in its object's DataComponent under "Fov".
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Values.h"

namespace Launcher {

class RecordFile;

class PlatformUtil {
 public:
  PlatformUtil() = default;

  static std::shared_ptr<RecordFile> s_CommonSaveFile;  // for the game code
  static float s_CamPreY;                                // for the game code
  static float s_CamPreOffY;                             // for the game code
  static const std::string KEY_FULLSCREENMODE;
  static const std::string KEY_RESOLUTION_H;
  static const std::string KEY_RESOLUTION_W;
  static const std::string KEY_GRAPHICS;

  static void AutoFitMobileScreenResolution();
  static void AutoFitHorizontalFOV();
  static void AutoFitWinScreenResolution();
  static engine::Vector2 GetFixedResolution(int w, int h);
  static engine::Vector2 GetFixfitResolution(engine::Vector2 r1, float dasp);
  // Window hooks: nothing to do on this platform.
  static void FixScreenResolution(const std::any& vo);
  static void FlashWindowEx();

  // The fitted field of view for a design value at an aspect (width / height).
  static float FitFieldOfView(float designFov, float aspect);

 private:
  static std::int32_t s_OldScreen_Width;
  static std::int32_t s_OldScreen_Height;
};

}  // namespace Launcher
