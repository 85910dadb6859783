// Tweens: the tweening entry points — delayed calls, alpha-group fades,
// completion callbacks. Tweens run in the engine's Tweens frame pass, in
// the order made; the running engine gets its own tween system on first use
// and drops it (callbacks and all) when its run ends.
//
// Timing: a tween made during a frame starts counting from the next one. A
// scaled tween advances by the frame's game time (time scale 0 stops it);
// one that ignores the time scale advances by real time. A tween whose
// target is destroyed is killed silently. Every fade eases out-quad: at
// progress t in [0, 1] it stands at from + (to - from) * (1 - (1 - t)^2).
#pragma once

#include <cstddef>
#include <functional>

#include "platform/tween/Tween.h"

namespace engine {

class AlphaGroup;
class Object;

class Tweens {
 public:
  // Calls `callback` once after `seconds` (real seconds when
  // `ignoreTimeScale`, else game seconds). ArgumentError for seconds that
  // are negative or not finite; StateError when no engine runs.
  static Tween After(float seconds, std::function<void()> callback, bool ignoreTimeScale = false);
  // Fades `group`'s alpha from its value now to `to` over `seconds` of game
  // time, with the default easing. Errors as for After (and for a `to`
  // that is not finite).
  static Tween Fade(AlphaGroup& group, float to, float seconds);
  // Kills every tween whose target is `target` or a component of it;
  // returns how many.
  static int StopAllOn(const Object& target);
  // Tweens still running in the current engine's run.
  static std::size_t RunningCount();
  // The default easing: progress t in [0, 1] to eased progress (out-quad).
  static float DefaultEase(float t);
};

}  // namespace engine
