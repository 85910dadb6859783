// The canvas rebuild pass: after AfterFrame, every live graphic whose
// vertices are marked is rebuilt through its mesh effects, in the order
// the graphics were created.
//
// The pass keeps the graphics marked since it last ran (each once), and the
// graphics whose fields can change unseen, which it checks every frame; a
// frame visits those two lists merged in creation order and nothing else.
// A graphic marked while the pass runs is rebuilt in this frame when it
// comes later in the order than the one being rebuilt (as a walk over every
// graphic would find it), else in the next. A marked graphic that is not
// live stays on the list until it is.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"

namespace engine::detail {

class CanvasQueue final : public EngineService {
 public:
  explicit CanvasQueue(Engine& engine)
      : engine_(engine), passId_(engine.JoinPass("canvas", [this] { Run(); })) {}
  ~CanvasQueue() override { engine_.LeavePass(passId_); }

  void Add(Graphic& graphic) {
    graphic.canvasOrder_ = next_++;
    graphic.canvas_ = this;
    if (graphic.ChangesUnseen()) watched_.push_back({graphic.canvasOrder_, &graphic});
    Queue(graphic);  // a new graphic starts marked
  }

  static void QueueJoined(Graphic& graphic) {
    if (graphic.canvas_) graphic.canvas_->Queue(graphic);
  }

  void Queue(Graphic& graphic) {
    if (graphic.canvasQueued_) return;
    graphic.canvasQueued_ = true;
    const Entry entry{graphic.canvasOrder_, &graphic};
    if (running_ && entry.order > current_ && entry.order < limit_) {
      late_.push(entry);
    } else {
      marked_.push_back(entry);
    }
  }

 private:
  struct Entry {
    std::uint64_t order;
    Ref<Graphic> graphic;
    bool operator>(const Entry& other) const { return order > other.order; }
  };

  void Run() {
    if (marked_.empty() && watched_.empty()) return;  // nothing marked, nothing to check
    std::erase_if(watched_, [](const Entry& e) { return !e.graphic; });
    frame_.swap(marked_);
    marked_.clear();
    const auto byOrder = [](const Entry& a, const Entry& b) { return a.order < b.order; };
    if (!std::is_sorted(frame_.begin(), frame_.end(), byOrder)) std::sort(frame_.begin(), frame_.end(), byOrder);
    running_ = true;
    limit_ = next_;  // graphics made from here on wait for the next frame
    current_ = 0;
    std::size_t f = 0, w = 0;
    const std::size_t watchedCount = watched_.size();
    for (;;) {
      // The lowest order among this frame's marks, the marks made meanwhile and the watched graphics.
      enum { kNone, kFrame, kLate, kWatched } from = kNone;
      std::uint64_t order = 0;
      if (f < frame_.size()) {
        from = kFrame;
        order = frame_[f].order;
      }
      if (!late_.empty() && (from == kNone || late_.top().order < order)) {
        from = kLate;
        order = late_.top().order;
      }
      if (w < watchedCount && (from == kNone || watched_[w].order < order)) {
        from = kWatched;
        order = watched_[w].order;
      }
      if (from == kNone) break;
      Ref<Graphic> ref;
      if (from == kFrame) {
        ref = frame_[f++].graphic;
      } else if (from == kLate) {
        ref = late_.top().graphic;
        late_.pop();
      } else {
        ref = watched_[w].graphic;
      }
      if (w < watchedCount && watched_[w].order == order) ++w;  // the same graphic on both lists: once
      current_ = order;
      Graphic* graphic = ref.Get();
      if (!graphic) continue;
      if (from != kWatched) graphic->canvasQueued_ = false;  // a mark from here on queues it again
      if (graphic->IsLive()) {
        graphic->RebuildIfDirty();
      } else if (graphic->IsVerticesDirty()) {
        Queue(*graphic);  // rebuilt once it is live again
      }
    }
    frame_.clear();
    running_ = false;
  }

  Engine& engine_;
  int passId_;
  std::uint64_t next_ = 1;
  std::vector<Entry> watched_;  // by creation order
  std::vector<Entry> marked_;   // for the next run, in any order
  std::vector<Entry> frame_;    // this run's, sorted
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> late_;  // marked during this run, lowest order first
  bool running_ = false;
  std::uint64_t current_ = 0;
  std::uint64_t limit_ = 0;
};

void QueueForCanvas(Graphic& graphic) { CanvasQueue::QueueJoined(graphic); }

}  // namespace engine::detail

namespace engine {

void JoinCanvasPass(Graphic& graphic) { Engine::Current().Service<detail::CanvasQueue>().Add(graphic); }

}  // namespace engine
