// FramePass: the passes of a frame, in the order they run (what each does:
// Engine.h). The engine's own passes and one pass per service are written
// here once, so the order of the frame is this list, not the order in which
// services happen to be made. A name is checked when the code is compiled.
//
// EngineService: a per-run service. PassService: a service that owns one
// pass: it joins it when made and leaves it when destroyed, and the engine
// calls its RunPass each frame. A pass holds one service at most.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace engine {

class Engine;

enum class FramePass {
  Time,
  Network,
  NativeMessages,
  PurchaseAnswers,
  FirstFrame,
  UiPointer,
  ColliderPointer,
  Frame,
  Routines,
  Tweens,
  Animation,
  AfterFrame,
  Canvas,
  Gui,
  Destroy,
};

// The passes' names in messages, in the same order.
inline constexpr std::string_view kFramePassNames[] = {
    "time",  "network",  "native-messages", "purchase-answers", "first-frame", "ui-pointer", "collider-pointer",
    "frame", "routines", "tweens",          "animation",        "after-frame", "canvas",     "gui",
    "destroy",
};
inline constexpr std::size_t kFramePassCount = std::size(kFramePassNames);
static_assert(kFramePassCount == static_cast<std::size_t>(FramePass::Destroy) + 1, "a name for every pass");

constexpr std::string_view FramePassName(FramePass pass) { return kFramePassNames[static_cast<std::size_t>(pass)]; }

// A per-run service (network transfers, tweens): made on first use by
// Engine::Service<T>(), destroyed when the engine ends, after the scene and
// the routines, so nothing of the run outlives it.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

// A per-run service that does its work in its own frame pass.
class PassService : public EngineService {
 public:
  // Leaves the pass.
  ~PassService() override;
  PassService(const PassService&) = delete;
  PassService& operator=(const PassService&) = delete;

 protected:
  // Joins `pass` of `engine`; throws if another service holds it.
  PassService(Engine& engine, FramePass pass);

 private:
  friend class Engine;
  // The pass's work, once a frame; what it throws is logged and the frame goes on.
  virtual void RunPass() = 0;

  Engine& engine_;
  FramePass pass_;
};

}  // namespace engine
