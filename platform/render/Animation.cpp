// Legacy animations and their pass (AnimationPass: the run's animations).
#include "platform/render/Animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

// The Animation frame pass: every live animation, in creation order.
class AnimationPass final : public PassService {
 public:
  explicit AnimationPass(Engine& engine) : PassService(engine, FramePass::Animation) {}
  void Add(Animation& animation) { animations_.emplace_back(&animation); }

 private:
  void RunPass() override {
    std::erase_if(animations_, [](const Ref<Animation>& a) { return !a; });
    const float seconds = Time::FrameSeconds();
    const auto live = animations_;  // events may add or destroy animations
    for (const Ref<Animation>& ref : live) {
      Animation* a = ref.Get();
      // Each handle is checked again at its turn, since an earlier animation's event may have
      // destroyed or stopped this one. Animations added during the pass are not in the copy and
      // first advance on the next frame.
      if (a && a->IsLive() && a->IsPlaying()) a->Advance(seconds);
    }
  }
  std::vector<Ref<Animation>> animations_;
};

}  // namespace

void Animation::Created() { Engine::Current().Service<AnimationPass>().Add(*this); }

void Animation::FirstFrame() {
  // An animation that code has already started keeps its place, where Play would rewind it to 0.
  if (playAutomatically && !IsPlaying()) Play();
}

bool Animation::Play() {
  if (clip.empty()) return !clips.empty() && Play(clips.front().name);
  return Play(clip);
}

bool Animation::Play(const std::string& clipName) {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != clipName) continue;
    playing_ = static_cast<int>(i);
    time_ = 0;
    atStart_ = true;
    return true;
  }
  return false;
}

void Animation::Stop() {
  playing_ = -1;
  time_ = 0;
}

void Animation::FireBetween(const AnimationClip& played, float from, float to, bool fromIncluded) {
  std::vector<const AnimationEvent*> due;
  for (const AnimationEvent& e : played.events) {
    // The lower end is left out because the previous step fired it as its upper end: over steps
    // 0.25 to 0.5 and 0.5 to 0.75, an event at 0.5 fires once, in the first.
    if ((e.time > from || (fromIncluded && e.time == from)) && e.time <= to) due.push_back(&e);
  }
  // A stable sort keeps events with equal times in the order the clip lists them.
  std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->time < b->time; });
  const Ref<Animation> self(this);
  for (const AnimationEvent* e : due) {
    if (!self || playing_ < 0) return;  // an event stopped or destroyed it
    Owner().SendMessage(e->method);
  }
}

void Animation::Advance(float seconds) {
  if (playing_ < 0) return;
  const AnimationClip played = clips[static_cast<std::size_t>(playing_)];  // events may change clips
  const int playingNow = playing_;
  const float length = std::max(played.length, 0.0f);
  float from = time_;
  float to = time_ + std::max(seconds, 0.0f);
  bool fromIncluded = std::exchange(atStart_, false);
  // With length 2, time_ 1.5 and a step of 5, `to` is 6.5: events in (1.5, 2] fire, `to` drops to
  // 4.5 and fmod folds it to 0.5, then events in [0, 0.5] fire and time_ becomes 0.5.
  if (played.loop && length > 0) {
    while (to >= length) {  // at most a few passes: one per whole clip the frame spans
      FireBetween(played, from, length, fromIncluded);
      if (playing_ != playingNow) return;
      to -= length;
      from = 0;
      fromIncluded = true;
      if (to >= length) to = std::fmod(to, length);
    }
    FireBetween(played, from, to, fromIncluded);
    if (playing_ == playingNow) time_ = to;
    return;
  }
  // A looping clip of length 0 also comes here: it fires its events at time 0 and stops.
  to = std::min(to, length);
  FireBetween(played, from, to, fromIncluded);
  // An event that stopped playback or switched to another clip has already set time_, so it is
  // left alone.
  if (playing_ != playingNow) return;
  time_ = to;
  if (to >= length) Stop();
}

}  // namespace engine
