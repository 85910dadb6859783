// The canvas rebuild pass: the marked graphics and the watched ones, merged
// in creation order (the contract is in CanvasPass.h).
#include "platform/ui/CanvasPass.h"

#include <algorithm>

#include "platform/ui/Graphic.h"

namespace engine {

void CanvasQueue::Add(Graphic& graphic) {
  graphic.canvasOrder_ = next_++;
  graphic.canvas_ = this;
  if (graphic.ChangesUnseen()) watched_.push_back({graphic.canvasOrder_, &graphic});
  Queue(graphic);  // a new graphic starts marked
}

void CanvasQueue::Queue(Graphic& graphic) {
  if (graphic.canvasQueued_) return;
  graphic.canvasQueued_ = true;
  const Entry entry{graphic.canvasOrder_, &graphic};
  if (running_ && entry.order > current_ && entry.order < limit_) {
    late_.push(entry);
  } else {
    marked_.push_back(entry);
  }
}

void CanvasQueue::RunPass() {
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

}  // namespace engine
