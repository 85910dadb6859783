// Tween: a weak handle to one running tween (a delayed call or a fade). It
// holds only the tween's id, which is never reused in the process, so a
// handle kept past its tween's end, or past its engine's run, does nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

using TweenId = std::uint64_t;  // 0: no tween

class Tween {
 public:
  Tween() = default;  // an empty handle: every call does nothing

  // Adds `callback`, called once when the tween reaches its end (never when
  // it is killed). No effect once the tween has ended.
  Tween& Then(std::function<void()> callback);
  // Stops the tween where it stands; its completion callbacks never run.
  void Stop();
  // True until the tween ends, is killed or loses its target.
  bool IsRunning() const;
  TweenId Id() const { return id_; }

 private:
  friend class Tweens;
  explicit Tween(TweenId id) : id_(id) {}
  TweenId id_ = 0;
};

}  // namespace engine
