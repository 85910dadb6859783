// The collider pointer pass: the pointer ray from the first rendering
// camera, the hover and press tracking over colliders, and trigger overlaps.
// Every component of the object that implements ColliderEvents hears each
// event.
//
// Each frame the world boxes of the live colliders are computed once; the
// ray is tested against them, and they serve the overlaps too unless a
// pointer event ran code that may have moved them. Overlaps go through a
// grid laid over the trigger boxes: only pairs with a trigger in them are
// ever tested, and only those sharing a cell.
#include "platform/render/ColliderPointer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Notify.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Collider.h"

namespace engine {
namespace {

using Pair = std::pair<ObjectId, ObjectId>;

struct WorldBox {
  BoxCollider* collider;
  const SceneObject* owner;
  Vector3 min, max;
  bool trigger;
  bool finite;  // every corner coordinate is finite (else it stays out of the grid)
};

float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A grid over the trigger boxes: cells of one size on every axis, each
// listing the triggers that reach into it.
class TriggerGrid {
 public:
  // Lays the grid over the finite trigger boxes of `boxes`.
  void Build(const std::vector<WorldBox>& boxes) {
    std::size_t triggers = 0;
    Vector3 lo{}, hi{};
    float extent = 0;
    for (const WorldBox& b : boxes) {
      if (!b.trigger || !b.finite) continue;
      if (triggers++ == 0) {
        lo = b.min;
        hi = b.max;
      }
      lo = {std::min(lo.x, b.min.x), std::min(lo.y, b.min.y), std::min(lo.z, b.min.z)};
      hi = {std::max(hi.x, b.max.x), std::max(hi.y, b.max.y), std::max(hi.z, b.max.z)};
      extent += std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
    }
    empty_ = triggers == 0;
    if (empty_) return;
    origin_ = lo;
    end_ = hi;
    // A cell about the size of a trigger, made larger while the grid would
    // hold far more cells than triggers.
    const float span = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    cell_ = extent / static_cast<float>(triggers);
    if (!(cell_ > 0) || !std::isfinite(cell_)) cell_ = span > 0 ? span : 1;
    count_[0] = count_[1] = count_[2] = 1;
    if (std::isfinite(span) && std::isfinite(cell_)) {
      const double limit = 4.0 * static_cast<double>(triggers) + 64;
      for (;;) {
        double cells = 1;
        for (int a = 0; a < 3; ++a) {
          const float across = std::ceil((Axis(hi, a) - Axis(lo, a)) / cell_);
          count_[a] = across < 1 ? 1 : (across < 1.0e6f ? static_cast<int>(across) : 1000000);
          cells *= count_[a];
        }
        if (cells <= limit) break;
        cell_ *= 2;
      }
    }  // else one cell holds every trigger
    const std::size_t cells = static_cast<std::size_t>(count_[0]) * count_[1] * count_[2];
    start_.assign(cells + 1, 0);
    for (const WorldBox& b : boxes) {
      if (b.trigger && b.finite) ForCells(b, [this](std::size_t c) { ++start_[c + 1]; });
    }
    for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    items_.resize(start_[cells]);
    fill_.assign(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].trigger && boxes[i].finite) ForCells(boxes[i], [&](std::size_t c) { items_[fill_[c]++] = i; });
    }
  }

  // Calls `visit(index)` for each trigger listed in a cell that `box`
  // reaches into (a trigger once per cell it shares).
  template <class Fn>
  void ForNear(const WorldBox& box, Fn&& visit) const {
    if (empty_ || !box.finite) return;
    for (int a = 0; a < 3; ++a) {
      if (Axis(box.max, a) < Axis(origin_, a) || Axis(box.min, a) > Axis(end_, a)) return;
    }
    ForCells(box, [&](std::size_t c) {
      for (std::size_t k = start_[c]; k < start_[c + 1]; ++k) visit(items_[k]);
    });
  }

 private:
  int CellOf(float value, int axis) const {
    if (count_[axis] == 1) return 0;
    const float at = std::floor((value - Axis(origin_, axis)) / cell_);
    if (!(at > 0)) return 0;
    return at >= static_cast<float>(count_[axis] - 1) ? count_[axis] - 1 : static_cast<int>(at);
  }
  template <class Fn>
  void ForCells(const WorldBox& box, Fn&& visit) const {
    int from[3], to[3];
    for (int a = 0; a < 3; ++a) {
      from[a] = CellOf(Axis(box.min, a), a);
      to[a] = CellOf(Axis(box.max, a), a);
    }
    for (int z = from[2]; z <= to[2]; ++z) {
      for (int y = from[1]; y <= to[1]; ++y) {
        for (int x = from[0]; x <= to[0]; ++x) {
          visit((static_cast<std::size_t>(z) * count_[1] + y) * count_[0] + x);
        }
      }
    }
  }

  bool empty_ = true;
  Vector3 origin_, end_;
  float cell_ = 1;
  int count_[3] = {1, 1, 1};
  std::vector<std::size_t> start_;  // per cell, its first entry in items_ (and one past the last)
  std::vector<std::size_t> fill_;
  std::vector<std::size_t> items_;  // box indices, cell by cell
};

}  // namespace

struct ColliderPointer::Tracking {
  void Run(ColliderPointer& list) {
    GatherBoxes(list);
    heard_ = false;
    RunPointer();
    if (heard_) GatherBoxes(list);  // a pointer event may have moved, added or switched off colliders
    RunOverlaps();
  }

  void GatherBoxes(ColliderPointer& list) {
    list.CollectLive(live_);
    boxes_.clear();
    for (BoxCollider* c : live_) {
      WorldBox box{c, &c->Owner(), {}, {}, c->isTrigger, true};
      c->WorldBox(box.min, box.max);
      box.finite = Finite(box.min) && Finite(box.max);
      boxes_.push_back(box);
    }
  }

  // Calls `event` on every ColliderEvents component of the collider's object.
  template <class Fn>
  void Tell(const Ref<BoxCollider>& collider, Fn&& event) {
    BoxCollider* c = collider.Get();
    if (!c) return;
    NotifyEach<ColliderEvents>(&c->Owner(), [&](ColliderEvents& e) {
      heard_ = true;
      event(e);
    });
  }

  // The collider nearest along the pointer ray, or none (the first in
  // creation order among equals).
  Ref<BoxCollider> UnderPointer() const {
    if (boxes_.empty()) return nullptr;
    const std::vector<Camera*> cameras = Camera::Rendering();
    if (cameras.empty()) return nullptr;
    const PointerPosition p = Input::Pointer();
    const Ray ray = cameras.front()->ScreenPointToRay(p.x, p.y);
    BoxCollider* nearest = nullptr;
    float nearestDistance = 0;
    for (const WorldBox& box : boxes_) {
      const auto distance = BoxCollider::RayEnters(ray, box.min, box.max);
      if (distance && (!nearest || *distance < nearestDistance)) {
        nearest = box.collider;
        nearestDistance = *distance;
      }
    }
    return nearest;
  }

  void RunPointer() {
    const Ref<BoxCollider> over = UnderPointer();
    if (!(over == hovered_)) {
      Tell(hovered_, [](ColliderEvents& e) { e.PointerExited(); });
      hovered_ = over;
      Tell(hovered_, [](ColliderEvents& e) { e.PointerEntered(); });
    }
    Tell(hovered_, [](ColliderEvents& e) { e.PointerStayed(); });
    if (Input::WentDown(PointerButton::Left) && hovered_) {
      pressed_ = hovered_;
      Tell(pressed_, [](ColliderEvents& e) { e.Pressed(); });
    }
    if (pressed_ && Input::IsHeld(PointerButton::Left)) {
      Tell(pressed_, [](ColliderEvents& e) { e.PressDragged(); });
    }
    if (Input::WentUp(PointerButton::Left) && pressed_) {
      const Ref<BoxCollider> pressed = std::exchange(pressed_, nullptr);
      Tell(pressed, [](ColliderEvents& e) { e.PressReleased(); });
      if (pressed == hovered_) Tell(pressed, [](ColliderEvents& e) { e.Clicked(); });
    }
  }

  // The pairs of this frame, sorted: two boxes of different objects that
  // overlap, one of them at least a trigger.
  void FindPairs() {
    now_.clear();
    grid_.Build(boxes_);
    auto consider = [this](std::size_t i, std::size_t j) {
      const WorldBox& a = boxes_[i];
      const WorldBox& b = boxes_[j];
      if (a.owner == b.owner || !BoxCollider::BoxesOverlap(a.min, a.max, b.min, b.max)) return;
      now_.push_back(std::minmax(a.collider->Id(), b.collider->Id()));
    };
    seen_.assign(boxes_.size(), 0);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (!boxes_[i].finite) {
        // Out of the grid: tested against every box (each such pair once).
        for (std::size_t j = 0; j < boxes_.size(); ++j) {
          if (j == i || (!boxes_[j].finite && j < i) || (!boxes_[i].trigger && !boxes_[j].trigger)) continue;
          consider(i, j);
        }
        continue;
      }
      // A pair of two triggers is found from both: keep it from the first.
      grid_.ForNear(boxes_[i], [&](std::size_t j) {
        if (j == i || seen_[j] == i + 1 || (boxes_[i].trigger && j < i)) return;
        seen_[j] = i + 1;
        consider(i, j);
      });
    }
    std::sort(now_.begin(), now_.end());
    now_.erase(std::unique(now_.begin(), now_.end()), now_.end());
  }

  void RunOverlaps() {
    FindPairs();
    // Ended pairs first, then begun ones, each in pair order.
    ended_.clear();
    begun_.clear();
    std::set_difference(overlapping_.begin(), overlapping_.end(), now_.begin(), now_.end(), std::back_inserter(ended_));
    std::set_difference(now_.begin(), now_.end(), overlapping_.begin(), overlapping_.end(), std::back_inserter(begun_));
    std::swap(overlapping_, now_);
    for (const Pair& pair : ended_) Notify(pair, false);
    for (const Pair& pair : begun_) Notify(pair, true);
  }

  // An overlap began or ended: each of the two objects hears of the other.
  void Notify(const Pair& pair, bool began) {
    auto* a = static_cast<BoxCollider*>(Object::Lookup(pair.first));
    auto* b = static_cast<BoxCollider*>(Object::Lookup(pair.second));
    if (!a || !b) return;
    const Ref<BoxCollider> refA = a, refB = b;
    Tell(refA, [&](ColliderEvents& e) { began ? e.OverlapBegan(*refB) : e.OverlapEnded(*refB); });
    if (!refA || !refB) return;
    Tell(refB, [&](ColliderEvents& e) { began ? e.OverlapBegan(*refA) : e.OverlapEnded(*refA); });
  }

  Ref<BoxCollider> hovered_;
  Ref<BoxCollider> pressed_;
  std::vector<Pair> overlapping_;  // sorted
  bool heard_ = false;             // a pointer event reached a component this frame
  std::vector<BoxCollider*> live_;
  std::vector<WorldBox> boxes_;
  TriggerGrid grid_;
  std::vector<std::size_t> seen_;  // per box, 1 + the box whose neighbours last listed it
  std::vector<Pair> now_;
  std::vector<Pair> ended_;
  std::vector<Pair> begun_;
};

ColliderPointer::ColliderPointer(Engine& engine)
    : PassService(engine, FramePass::ColliderPointer), tracking_(std::make_unique<Tracking>()) {}

ColliderPointer::~ColliderPointer() = default;

void ColliderPointer::Add(BoxCollider& collider) {
  collider.list_ = this;
  colliders_.Add(collider, collider.listSlot_);
}

void ColliderPointer::Remove(BoxCollider& collider) { colliders_.Remove(collider, collider.listSlot_); }

void ColliderPointer::RunPass() { tracking_->Run(*this); }

}  // namespace engine
