// Box colliders: world boxes, ray hits and overlaps.
#include "platform/render/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/LiveList.h"

namespace engine {
namespace {

std::vector<Ref<BoxCollider>>& Colliders() {
  static std::vector<Ref<BoxCollider>> colliders;
  return colliders;
}

float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

Vector3 BoxCollider::WorldMin() const {
  const Transform& t = Owner().GetTransform();
  const Vector3 half = Scale(t.WorldScale(), size) * 0.5f;
  const Vector3 c = t.TransformPoint(center);
  return {c.x - std::abs(half.x), c.y - std::abs(half.y), c.z - std::abs(half.z)};
}

Vector3 BoxCollider::WorldMax() const {
  const Transform& t = Owner().GetTransform();
  const Vector3 half = Scale(t.WorldScale(), size) * 0.5f;
  const Vector3 c = t.TransformPoint(center);
  return {c.x + std::abs(half.x), c.y + std::abs(half.y), c.z + std::abs(half.z)};
}

std::optional<float> BoxCollider::Hit(const Ray& ray) const {
  const Vector3 lo = WorldMin();
  const Vector3 hi = WorldMax();
  float enter = 0;
  float leave = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = Axis(ray.origin, axis);
    const float d = Axis(ray.direction, axis);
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
  const Vector3 a0 = WorldMin(), a1 = WorldMax(), b0 = other.WorldMin(), b1 = other.WorldMax();
  return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

std::vector<BoxCollider*> BoxCollider::Live() { return LiveOf(Colliders()); }

void BoxCollider::Created() {
  Colliders().emplace_back(this);
  StartColliderEvents();
}

void BoxCollider::Destroyed() {
  std::erase_if(Colliders(), [this](const Ref<BoxCollider>& c) { return c.Id() == Id(); });
}

}  // namespace engine
