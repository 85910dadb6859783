// CanvasQueue: the Canvas frame pass (CanvasPass.cpp), made by the run's
// first graphic: after AfterFrame, every live graphic whose vertices are
// marked is rebuilt through its mesh effects, in the order the graphics were
// created.
//
// The pass keeps the graphics marked since it last ran (each once), and the
// graphics whose fields can change unseen, which it checks every frame; a
// frame visits those two lists merged in creation order and nothing else.
// A graphic marked while the pass runs is rebuilt in this frame when it
// comes later in the order than the one being rebuilt (as a walk over every
// graphic would find it), else in the next. A marked graphic that is not
// live stays on the list until it is.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "platform/engine/FramePass.h"
#include "platform/engine/Ref.h"

namespace engine {

class Graphic;

class CanvasQueue final : public PassService {
 public:
  explicit CanvasQueue(Engine& engine) : PassService(engine, FramePass::Canvas) {}

  // Joins `graphic` (a graphic does this when created); it starts marked.
  void Add(Graphic& graphic);
  // Puts the joined `graphic`, whose vertices were marked, on the list (once).
  void Queue(Graphic& graphic);

 private:
  struct Entry {
    std::uint64_t order;
    Ref<Graphic> graphic;
    bool operator>(const Entry& other) const { return order > other.order; }
  };

  void RunPass() override;

  std::uint64_t next_ = 1;
  std::vector<Entry> watched_;  // by creation order
  std::vector<Entry> marked_;   // for the next run, in any order
  std::vector<Entry> frame_;    // this run's, sorted
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> late_;  // marked during this run, lowest order first
  bool running_ = false;
  std::uint64_t current_ = 0;
  std::uint64_t limit_ = 0;
};

}  // namespace engine
