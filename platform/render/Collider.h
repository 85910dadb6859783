// BoxCollider: a box of the world that the pointer ray can hit and that
// overlaps other boxes. The box is axis-aligned in the world: its centre is
// the object's point `center` and its size is `size` times the object's world
// scale (rotation is not applied). A trigger box reports overlaps.
//
// The run's colliders are listed by the collider pointer pass (ColliderPointer,
// ColliderPointer.h): a collider joins when created, which makes the pass,
// and leaves when destroyed.
//
// ColliderEvents: what the collider pointer pass tells every component on a
// collider's object that implements it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Camera.h"

namespace engine {

class ColliderPointer;

class BoxCollider : public Behaviour {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};
  bool isTrigger = false;

  // The world box's corners.
  Vector3 WorldMin() const;
  Vector3 WorldMax() const;
  // Both corners at once.
  void WorldBox(Vector3& min, Vector3& max) const;
  // The distance along `ray` at which it enters the box, or none.
  std::optional<float> Hit(const Ray& ray) const;
  bool Overlaps(const BoxCollider& other) const;
  // The same two tests on corners already computed.
  static std::optional<float> RayEnters(const Ray& ray, Vector3 min, Vector3 max);
  static bool BoxesOverlap(Vector3 aMin, Vector3 aMax, Vector3 bMin, Vector3 bMax) {
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y && aMin.z <= bMax.z &&
           bMin.z <= aMax.z;
  }

  // Enabled colliders on active objects of the running engine, in creation
  // order (none when no engine runs).
  static std::vector<BoxCollider*> Live();
  // The same into `live` (its old content is dropped).
  static void CollectLive(std::vector<BoxCollider*>& live);

 protected:
  void Created() override;
  void Destroyed() override;

 private:
  friend class ColliderPointer;
  ColliderPointer* list_ = nullptr;  // the run's list it joined (the service outlives the scene)
  std::size_t listSlot_ = 0;         // index in that list
};

class ColliderEvents {
 public:
  virtual ~ColliderEvents() = default;
  virtual void PointerEntered() {}       // the pointer ray came onto the collider
  virtual void PointerStayed() {}        // every frame while it is on it
  virtual void PointerExited() {}        // it left the collider
  virtual void Pressed() {}              // the left button went down on it
  virtual void PressDragged() {}         // every frame the press that began on it is held
  virtual void PressReleased() {}        // that press ended, wherever the pointer is
  virtual void Clicked() {}              // that press ended on the same collider
  virtual void OverlapBegan(BoxCollider& /*other*/) {}  // another box entered this trigger box
  virtual void OverlapEnded(BoxCollider& /*other*/) {}  // it left
};

}  // namespace engine
