// The tween system of one engine run: the run's tweens, stepped in the
// Tweens pass in the order made. A step only marks tweens that end or are
// killed and drops them once it is over, so callbacks may make or kill
// tweens freely; tweens made during a step wait for the next frame.
#include "platform/tween/Tweens.h"

#include <cmath>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Callback.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/ui/AlphaGroup.h"

namespace engine {
namespace {

TweenId g_nextId = 1;  // process-wide: a handle never reaches a later tween

struct TweenState {
  TweenId id = 0;
  double seconds = 0;
  double elapsed = 0;
  bool ignoreTimeScale = false;
  std::uint64_t madeInFrame = 0;  // counts from the frame after this one
  bool hasTarget = false;         // a fade: killed once `group` is gone
  Ref<AlphaGroup> group;
  float from = 0;
  float to = 0;
  bool ended = false;  // reached its end or was killed
  Callback<> onComplete{"a tween's completion callback"};

  bool Running() const { return !ended && (!hasTarget || group); }
};

class TweenSystem final : public PassService {
 public:
  explicit TweenSystem(Engine& engine) : PassService(engine, FramePass::Tweens) {}
  ~TweenSystem() override {
    // The tweens go last, with the table already empty: a callback that a
    // tween drops and that stops a tween then finds none.
    tweens_.clear();
    std::pmr::unordered_map<TweenId, TweenState> states(&nodes_);
    states.swap(byId_);
  }

  TweenState& Add(float seconds, bool ignoreTimeScale) {
    const TweenId id = g_nextId++;
    TweenState& t = byId_.try_emplace(id).first->second;
    t.id = id;
    t.seconds = seconds;
    t.ignoreTimeScale = ignoreTimeScale;
    t.madeInFrame = Time::FrameNumber();
    tweens_.push_back(&t);
    return t;
  }

  // The running tween with this id, or nullptr.
  TweenState* FindRunning(TweenId id) {
    const auto it = byId_.find(id);
    return it != byId_.end() && it->second.Running() ? &it->second : nullptr;
  }

  int StopAllOn(const Object& target);
  std::size_t RunningCount() const;

 private:
  void RunPass() override;  // steps the tweens
  void Advance(TweenState& t);

  // The tweens by id (nodes stay put: callbacks may add), their nodes drawn
  // from blocks of their own so that tweens made together lie together.
  std::pmr::unsynchronized_pool_resource nodes_;
  std::pmr::unordered_map<TweenId, TweenState> byId_{&nodes_};
  std::vector<TweenState*> tweens_;               // the same, in the order made
};

int TweenSystem::StopAllOn(const Object& target) {
  int killed = 0;
  for (const auto& t : tweens_) {
    const AlphaGroup* group = t->Running() ? t->group.Get() : nullptr;
    if (group && (group->Id() == target.Id() || group->Owner().Id() == target.Id())) {
      t->ended = true;
      ++killed;
    }
  }
  return killed;
}

std::size_t TweenSystem::RunningCount() const {
  std::size_t running = 0;
  for (const auto& t : tweens_) running += t->Running() ? 1 : 0;
  return running;
}

void TweenSystem::RunPass() {
  const std::uint64_t frame = Time::FrameNumber();
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenState& t = *tweens_[i];
    if (!t.ended && t.madeInFrame != frame) Advance(t);
  }
  std::erase_if(tweens_, [this](TweenState* t) {
    if (!t->ended) return false;
    byId_.erase(t->id);
    return true;
  });
}

void TweenSystem::Advance(TweenState& t) {
  if (!t.Running()) {  // its target was destroyed: killed without a word
    t.ended = true;
    return;
  }
  t.elapsed += t.ignoreTimeScale ? Time::RealFrameSeconds() : Time::FrameSeconds();
  const bool done = t.elapsed >= t.seconds;
  if (t.hasTarget) {
    const float eased = done ? 1.0f : Tweens::DefaultEase(static_cast<float>(t.elapsed / t.seconds));
    t.group->SetAlpha(done ? t.to : t.from + (t.to - t.from) * eased);
  }
  if (!done) return;
  t.ended = true;  // before the callbacks: they run once, whatever they do
  t.onComplete.Invoke();
}

TweenSystem& System() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) throw StateError("TWEEN: no engine is running; tweens belong to an engine's run");
  return engine->Service<TweenSystem>();
}

// The current run's tween system when one was made, else nullptr.
TweenSystem* FindSystem() { return Engine::FindCurrentService<TweenSystem>(); }

TweenState* FindRunning(TweenId id) {
  TweenSystem* system = FindSystem();
  return system ? system->FindRunning(id) : nullptr;
}

void CheckFinite(float value, const std::string& what, bool nonNegative) {
  if (std::isfinite(value) && (!nonNegative || value >= 0)) return;
  throw ArgumentError("TWEEN: " + what + (nonNegative ? " must be 0 or more" : " must be finite") +
                      ", got " + FormatNumber(value));
}

}  // namespace

Tween& Tween::Then(std::function<void()> callback) {
  if (TweenState* t = FindRunning(id_)) t->onComplete.Add(std::move(callback));
  return *this;
}

void Tween::Stop() {
  if (TweenState* t = FindRunning(id_)) t->ended = true;
}

bool Tween::IsRunning() const { return FindRunning(id_) != nullptr; }

Tween Tweens::After(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  CheckFinite(seconds, "a delayed call's seconds", true);
  TweenState& t = System().Add(seconds, ignoreTimeScale);
  t.onComplete.Add(std::move(callback));
  return Tween(t.id);
}

Tween Tweens::Fade(AlphaGroup& group, float to, float seconds) {
  CheckFinite(seconds, "a fade's seconds", true);
  CheckFinite(to, "a fade's alpha", false);
  TweenState& t = System().Add(seconds, false);
  t.hasTarget = true;
  t.group = &group;
  t.from = group.Alpha();
  t.to = to;
  return Tween(t.id);
}

int Tweens::StopAllOn(const Object& target) {
  TweenSystem* system = FindSystem();
  return system ? system->StopAllOn(target) : 0;
}

std::size_t Tweens::RunningCount() {
  TweenSystem* system = FindSystem();
  return system ? system->RunningCount() : 0;
}

float Tweens::DefaultEase(float t) {
  const float p = t < 0 ? 0 : (t > 1 ? 1 : t);
  return 1 - (1 - p) * (1 - p);
}

}  // namespace engine
