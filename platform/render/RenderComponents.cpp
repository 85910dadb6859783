// The render layer's registrations: one list of fields per type.
#include "platform/render/RenderComponents.h"

#include <memory>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace engine {

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera").Field("fovDegrees", &Camera::fovDegrees);
  ComponentRegistry::Register<BoxCollider>("BoxCollider")
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size)
      .Field("isTrigger", &BoxCollider::isTrigger);
  // Renderer reads these names once, when its slots are first used; writing the field after that
  // does not change the slots.
  ComponentRegistry::Register<Renderer>("Renderer").Field("materials", &Renderer::materials);
  // The mesh is private and held by pointer, so this field goes through a setter and a getter
  // instead of a member pointer.
  ComponentRegistry::Register<MeshHolder>("MeshHolder")
      .Field(
          "uv",
          [](MeshHolder& f, const FieldValue& v) {
            // Each write makes a new mesh, so holders given equal lists still do not share one,
            // and an own copy taken earlier is dropped.
            f.SetSharedMesh(std::make_shared<Mesh>(Mesh{FieldCodec<std::vector<Vector2>>::From(v, "uv")}));
          },
          [](const MeshHolder& f) {
            // Reads the shared mesh, not the own copy, so edits to the copy do not appear here. No
            // mesh reads as an empty list.
            return FieldCodec<std::vector<Vector2>>::To(f.SharedMesh() ? f.SharedMesh()->uv : std::vector<Vector2>{});
          });
  ComponentRegistry::Register<Animation>("Animation")
      .Field("clips", &Animation::clips)
      .Field("clip", &Animation::clip)
      .Field("playAutomatically", &Animation::playAutomatically);
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("emission", &ParticleSystem::emission)
      .Field("rate", &ParticleSystem::rate);
}

}  // namespace engine
