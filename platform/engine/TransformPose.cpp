// Transform pose: local values and their world forms, composed up the tree.
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

float SafeDivide(float value, float by) { return by == 0 ? 0 : value / by; }

}  // namespace

Vector3 Transform::TransformPoint(Vector3 local) const {
  const Vector3 inParent = localRotation_ * Scale(localScale_, local) + localPosition_;
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
  const Transform* parent = Parent();
  if (!parent) {
    localPosition_ = position;
    return;
  }
  const Vector3 unrotated = parent->Rotation().Inverse() * (position - parent->Position());
  const Vector3 scale = parent->WorldScale();
  localPosition_ = {SafeDivide(unrotated.x, scale.x), SafeDivide(unrotated.y, scale.y),
                    SafeDivide(unrotated.z, scale.z)};
}

Quaternion Transform::Rotation() const {
  const Transform* parent = Parent();
  return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  const Transform* parent = Parent();
  localRotation_ = parent ? parent->Rotation().Inverse() * rotation : rotation;
}

Vector3 Transform::WorldScale() const {
  const Transform* parent = Parent();
  return parent ? Scale(parent->WorldScale(), localScale_) : localScale_;
}

Vector3 Transform::Forward() const { return Rotation() * Vector3{0, 0, 1}; }
Vector3 Transform::Up() const { return Rotation() * Vector3{0, 1, 0}; }
Vector3 Transform::Right() const { return Rotation() * Vector3{1, 0, 0}; }

}  // namespace engine
