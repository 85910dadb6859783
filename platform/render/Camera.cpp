// Cameras: the pose, the screen ray, and the run's list of cameras in
// creation order (a per-run service that drops destroyed ones as it goes).
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// The run's cameras, made by the first one.
class CameraList final : public EngineService {
 public:
  explicit CameraList(Engine& /*engine*/) {}

  // The cameras that render, in order; the handles of destroyed ones are dropped.
  std::vector<Camera*> Live() {
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    std::vector<Camera*> live;
    for (const Ref<Camera>& c : cameras) {
      if (c->IsLive()) live.push_back(c.Get());
    }
    return live;
  }

  std::vector<Ref<Camera>> cameras;
};

}  // namespace

std::vector<Camera*> Camera::Rendering() {
  CameraList* list = Engine::FindCurrentService<CameraList>();
  return list ? list->Live() : std::vector<Camera*>{};
}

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

void Camera::Created() { Engine::Current().Service<CameraList>().cameras.emplace_back(this); }

void Camera::Destroyed() {
  CameraList* list = Engine::FindCurrentService<CameraList>();
  if (list) std::erase_if(list->cameras, [this](const Ref<Camera>& c) { return c.Id() == Id(); });
}

}  // namespace engine
