// Camera: a view of the scene with a vertical field of view in degrees.
// Camera::Rendering lists the cameras the engine renders with: enabled
// cameras on active objects, in the order they were created.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Camera : public Behaviour {
 public:
  float fovDegrees = 60.0f;  // vertical, degrees

  static std::vector<Camera*> Rendering();

 protected:
  void Created() override;
  void Destroyed() override;
};

// Registers the render layer's component types ("Camera", "Renderer",
// "MeshFilter", "Animation", "ParticleSystem").
void RegisterRenderComponents();

}  // namespace engine
