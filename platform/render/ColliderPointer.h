// ColliderPointer: the ColliderPointer frame pass and the run's list of
// colliders (ColliderPointer.cpp), made by the run's first collider or
// BehaviourFrame. A collider joins the list when created and leaves it when
// destroyed. Each frame the pass casts the pointer ray from the first
// rendering camera, tracks hover and press over the live colliders, and
// finds trigger overlaps; every component of the collider's object that
// implements ColliderEvents (Collider.h) hears each event.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/FramePass.h"
#include "platform/engine/IndexedList.h"

namespace engine {

class BoxCollider;

class ColliderPointer final : public PassService {
 public:
  explicit ColliderPointer(Engine& engine);
  ~ColliderPointer() override;

  void Add(BoxCollider& collider);
  void Remove(BoxCollider& collider);
  // The live colliders, in creation order, into `live` (its old content is dropped).
  void CollectLive(std::vector<BoxCollider*>& live) { colliders_.CollectLive(live); }

 private:
  struct Tracking;  // the pass's state from frame to frame

  void RunPass() override;

  IndexedList<BoxCollider> colliders_;
  std::unique_ptr<Tracking> tracking_;
};

}  // namespace engine
