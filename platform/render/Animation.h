// Animation: legacy clip playback. A clip has a length, plays once or in a
// loop, and marks timed events that each name a method. The animation pass
// (after tweens, before AfterFrame) advances every playing animation by the
// frame's game time and fires each event its clip's time passes, in time
// order, as a named message to the components of the animation's object; a
// message no component answers is the engine's error. A clip played once
// stops at its end, after the events at its end.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"

namespace engine {

struct AnimationEvent {
  float time = 0;      // seconds into the clip
  std::string method;  // the message sent to the object's components

  static void DescribeFields(RecordFields<AnimationEvent>& f) {
    f.Field("time", &AnimationEvent::time).Field("method", &AnimationEvent::method);
  }
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationEvent> events;

  static void DescribeFields(RecordFields<AnimationClip>& f) {
    f.Field("name", &AnimationClip::name)
        .Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("events", &AnimationClip::events);
  }
};

class Animation : public Behaviour {
 public:
  std::vector<AnimationClip> clips;
  std::string clip;  // the default clip's name ("" for the first clip)
  bool playAutomatically = true;

  // Plays the default clip from its start; false when there is no such clip.
  bool Play();
  // Plays the named clip from its start; false when there is none.
  bool Play(const std::string& clipName);
  void Stop();
  bool IsPlaying() const { return playing_ >= 0; }
  // The playing clip's time (0 when stopped).
  float ClipTime() const { return time_; }

  // The animation pass's step: advances by `seconds` and fires the events passed.
  void Advance(float seconds);

 protected:
  void Created() override;
  void FirstFrame() override;

 private:
  // Fires the events in [from, to] (from excluded unless `fromIncluded`).
  void FireBetween(const AnimationClip& clip, float from, float to, bool fromIncluded);

  int playing_ = -1;  // index into clips, -1 when stopped
  float time_ = 0;
  bool atStart_ = false;  // the events at time 0 are still to fire
};

}  // namespace engine
