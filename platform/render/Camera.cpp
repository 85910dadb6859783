// Cameras in creation order; the list drops destroyed ones as it goes.
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "platform/render/Collider.h"
#include "platform/render/LiveList.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/Renderer.h"

namespace engine {
namespace {

std::vector<Ref<Camera>>& Cameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

}  // namespace

std::vector<Camera*> Camera::Rendering() { return LiveOf(Cameras()); }

Vector3 Camera::Position() const { return Owner().GetTransform().Position(); }
Quaternion Camera::Rotation() const { return Owner().GetTransform().Rotation(); }
Vector3 Camera::Forward() const { return Owner().GetTransform().Forward(); }

Ray Camera::ScreenPointToRay(float x, float y) const {
  const float width = static_cast<float>(Application::ScreenWidth());
  const float height = static_cast<float>(Application::ScreenHeight());
  const float halfHeight = std::tan(fovDegrees * 0.5f * 3.14159265f / 180.0f);
  const float aspect = height > 0 ? width / height : 1.0f;
  const float nx = width > 0 ? (x / width) * 2.0f - 1.0f : 0.0f;
  const float ny = height > 0 ? (y / height) * 2.0f - 1.0f : 0.0f;
  const Vector3 local{nx * halfHeight * aspect, ny * halfHeight, 1.0f};
  return {Position(), Normalized(Rotation() * local)};
}

void Camera::Created() { Cameras().emplace_back(this); }

void Camera::Destroyed() {
  std::erase_if(Cameras(), [this](const Ref<Camera>& c) { return c.Id() == Id(); });
}

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera").Field("fovDegrees", &Camera::fovDegrees);
  ComponentRegistry::Register<BoxCollider>("BoxCollider")
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size)
      .Field("isTrigger", &BoxCollider::isTrigger);
  ComponentRegistry::Register<Renderer>("Renderer").Field("materials", &Renderer::materials);
  ComponentRegistry::Register<MeshHolder>("MeshHolder")
      .Field(
          "uv",
          [](MeshHolder& f, const FieldValue& v) {
            f.SetSharedMesh(std::make_shared<Mesh>(Mesh{FieldCodec<std::vector<Vector2>>::From(v, "uv")}));
          },
          [](const MeshHolder& f) {
            return FieldCodec<std::vector<Vector2>>::To(f.SharedMesh() ? f.SharedMesh()->uv : std::vector<Vector2>{});
          });
  RegisterAnimationComponents();
}

}  // namespace engine
