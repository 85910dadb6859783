// Camera: a view of the scene with a vertical field of view in degrees,
// looking along its object's forward axis from its object's position.
// Camera::Rendering lists the cameras the engine renders with: enabled
// cameras on active objects of the running engine, in the order they were
// created (the list is the run's: it ends with the engine).
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
  Vector3 origin;
  Vector3 direction;
};

class Camera : public Behaviour {
 public:
  float fovDegrees = 60.0f;  // vertical, degrees

  static std::vector<Camera*> Rendering();

  // The camera's pose: its object's world position, rotation and forward axis.
  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 Forward() const;
  // The ray through a screen point (pixels, origin bottom-left) on a screen
  // of the application's size: the centre looks along Forward, the top
  // edge is fovDegrees / 2 above it.
  Ray ScreenPointToRay(float x, float y) const;

 protected:
  void Created() override;
  void Destroyed() override;
};

}  // namespace engine
