// Box colliders: world boxes, ray hits and overlaps; the list of them is the
// collider pointer pass's.
#include "platform/render/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ColliderPointer.h"

namespace engine {
namespace {

// Computes the world boxes of colliders and tests them against rays and each other. Hit and
// Overlaps both get corners from WorldBox and pass them to the static tests, which a caller that
// already has corners can use directly. Created enters the collider in the run's ColliderPointer
// service, and CollectLive asks that same service for the list, so the result is empty while no
// such service exists.
float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

void BoxCollider::WorldBox(Vector3& min, Vector3& max) const {
  const Transform& t = Owner().GetTransform();
  const Vector3 half = Scale(t.WorldScale(), size) * 0.5f;
  const Vector3 c = t.TransformPoint(center);
  // A negative scale makes half negative; without abs, min and max would swap and both tests would
  // fail.
  min = {c.x - std::abs(half.x), c.y - std::abs(half.y), c.z - std::abs(half.z)};
  max = {c.x + std::abs(half.x), c.y + std::abs(half.y), c.z + std::abs(half.z)};
}

Vector3 BoxCollider::WorldMin() const {
  Vector3 min, max;
  WorldBox(min, max);
  return min;
}

Vector3 BoxCollider::WorldMax() const {
  Vector3 min, max;
  WorldBox(min, max);
  return max;
}

std::optional<float> BoxCollider::Hit(const Ray& ray) const {
  Vector3 lo, hi;
  WorldBox(lo, hi);
  return RayEnters(ray, lo, hi);
}

std::optional<float> BoxCollider::RayEnters(const Ray& ray, Vector3 lo, Vector3 hi) {
  float enter = 0;
  float leave = std::numeric_limits<float>::infinity();
  // Each axis narrows the stretch of the ray inside the box. From z = -5 along +z, a box from z =
  // -1 to 1 gives enter 4 and leave 6, so the result is 4. Since enter starts at 0, a ray from
  // inside returns 0 and a box wholly behind is missed.
  for (int axis = 0; axis < 3; ++axis) {
    const float o = Axis(ray.origin, axis);
    const float d = Axis(ray.direction, axis);
    // A ray parallel to these faces never crosses them, so only its origin decides; dividing by d
    // would give infinities or NaN.
    if (d == 0) {
      if (o < Axis(lo, axis) || o > Axis(hi, axis)) return std::nullopt;
      continue;
    }
    float t0 = (Axis(lo, axis) - o) / d;
    float t1 = (Axis(hi, axis) - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

bool BoxCollider::Overlaps(const BoxCollider& other) const {
  Vector3 a0, a1, b0, b1;
  WorldBox(a0, a1);
  other.WorldBox(b0, b1);
  return BoxesOverlap(a0, a1, b0, b1);
}

std::vector<BoxCollider*> BoxCollider::Live() {
  std::vector<BoxCollider*> live;
  CollectLive(live);
  return live;
}

void BoxCollider::CollectLive(std::vector<BoxCollider*>& live) {
  live.clear();
  if (auto* colliders = Engine::FindCurrentService<ColliderPointer>()) colliders->CollectLive(live);
}

void BoxCollider::Created() { Engine::Current().Service<ColliderPointer>().Add(*this); }

void BoxCollider::Destroyed() {
  // list_ stays null until Add sets it, so a collider that never joined has nothing to leave.
  if (list_) list_->Remove(*this);
}

}  // namespace engine
