// Cameras in creation order; the list drops destroyed ones as it goes.
#include "platform/render/Camera.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace engine {
namespace {

std::vector<Ref<Camera>>& Cameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

}  // namespace

std::vector<Camera*> Camera::Rendering() {
  auto& cameras = Cameras();
  std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
  std::vector<Camera*> rendering;
  for (const Ref<Camera>& ref : cameras) {
    if (ref->IsLive()) rendering.push_back(ref.Get());
  }
  return rendering;
}

void Camera::Created() { Cameras().emplace_back(this); }

void Camera::Destroyed() {
  std::erase_if(Cameras(), [this](const Ref<Camera>& c) { return c.Id() == Id(); });
}

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera").Field("fovDegrees", &Camera::fovDegrees);
  ComponentRegistry::Register<Renderer>("Renderer").Field("materials", &Renderer::materials);
  ComponentRegistry::Register<MeshFilter>("MeshFilter")
      .Field(
          "uv",
          [](MeshFilter& f, const FieldValue& v) {
            f.SetSharedMesh(std::make_shared<Mesh>(Mesh{FieldCodec<std::vector<Vector2>>::From(v, "uv")}));
          },
          [](const MeshFilter& f) {
            return FieldCodec<std::vector<Vector2>>::To(f.SharedMesh() ? f.SharedMesh()->uv : std::vector<Vector2>{});
          });
  RegisterAnimationComponents();
}

}  // namespace engine
