// The canvas rebuild pass: after AfterFrame, every live graphic whose
// vertices are marked is rebuilt through its mesh effects, in the order
// the graphics were created.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"

namespace engine {
namespace {

class CanvasPass final : public EngineService {
 public:
  explicit CanvasPass(Engine& engine)
      : engine_(engine), passId_(engine.JoinPass("canvas", [this] { Run(); })) {}
  ~CanvasPass() override { engine_.LeavePass(passId_); }

  void Add(Graphic& graphic) { graphics_.emplace_back(&graphic); }

 private:
  void Run() {
    std::erase_if(graphics_, [](const Ref<Graphic>& g) { return !g; });
    const std::vector<Ref<Graphic>> graphics = graphics_;  // a rebuild may add graphics
    for (const Ref<Graphic>& ref : graphics) {
      Graphic* graphic = ref.Get();
      if (graphic && graphic->IsLive()) graphic->RebuildIfDirty();
    }
  }

  Engine& engine_;
  int passId_;
  std::vector<Ref<Graphic>> graphics_;
};

}  // namespace

void JoinCanvasPass(Graphic& graphic) { Engine::Current().Service<CanvasPass>().Add(graphic); }

}  // namespace engine
