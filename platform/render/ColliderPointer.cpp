// The collider pass: the pointer ray from the first rendering camera, the
// hover and press tracking over colliders, and trigger overlaps. Every
// component of the object that implements ColliderEvents hears each event.
#include <set>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Notify.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Collider.h"

namespace engine {
namespace {

// Calls `event` on every ColliderEvents component of the collider's object.
template <class Fn>
void Tell(const Ref<BoxCollider>& collider, Fn&& event) {
  if (BoxCollider* c = collider.Get()) NotifyEach<ColliderEvents>(&c->Owner(), event);
}

class ColliderPass final : public EngineService {
 public:
  explicit ColliderPass(Engine& engine)
      : engine_(engine), passId_(engine.JoinPass("pointer", [this] { Run(); })) {}
  ~ColliderPass() override { engine_.LeavePass(passId_); }

 private:
  void Run() {
    RunPointer();
    RunOverlaps();
  }

  // The collider nearest along the pointer ray, or none.
  static Ref<BoxCollider> UnderPointer() {
    const std::vector<Camera*> cameras = Camera::Rendering();
    if (cameras.empty()) return nullptr;
    const PointerPosition p = Input::Pointer();
    const Ray ray = cameras.front()->ScreenPointToRay(p.x, p.y);
    BoxCollider* nearest = nullptr;
    float nearestDistance = 0;
    for (BoxCollider* c : BoxCollider::Live()) {
      const auto distance = c->Hit(ray);
      if (distance && (!nearest || *distance < nearestDistance)) {
        nearest = c;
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

  void RunOverlaps() {
    const std::vector<BoxCollider*> live = BoxCollider::Live();
    std::set<std::pair<ObjectId, ObjectId>> now;
    for (std::size_t i = 0; i < live.size(); ++i) {
      for (std::size_t j = i + 1; j < live.size(); ++j) {
        if (!live[i]->isTrigger && !live[j]->isTrigger) continue;
        if (&live[i]->Owner() == &live[j]->Owner() || !live[i]->Overlaps(*live[j])) continue;
        now.insert(std::minmax(live[i]->Id(), live[j]->Id()));
      }
    }
    for (const auto& pair : overlapping_) {
      if (!now.count(pair)) Notify(pair, false);
    }
    for (const auto& pair : now) {
      if (!overlapping_.count(pair)) Notify(pair, true);
    }
    overlapping_ = std::move(now);
  }

  // An overlap began or ended: each of the two objects hears of the other.
  static void Notify(const std::pair<ObjectId, ObjectId>& pair, bool began) {
    auto* a = static_cast<BoxCollider*>(Object::Lookup(pair.first));
    auto* b = static_cast<BoxCollider*>(Object::Lookup(pair.second));
    if (!a || !b) return;
    const Ref<BoxCollider> refA = a, refB = b;
    Tell(refA, [&](ColliderEvents& e) { began ? e.OverlapBegan(*refB) : e.OverlapEnded(*refB); });
    if (!refA || !refB) return;
    Tell(refB, [&](ColliderEvents& e) { began ? e.OverlapBegan(*refA) : e.OverlapEnded(*refA); });
  }

  Engine& engine_;
  int passId_;
  Ref<BoxCollider> hovered_;
  Ref<BoxCollider> pressed_;
  std::set<std::pair<ObjectId, ObjectId>> overlapping_;
};

}  // namespace

void StartColliderEvents() { Engine::Current().Service<ColliderPass>(); }

}  // namespace engine
