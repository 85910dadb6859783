#include "components/UvRemap.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/MeshHolder.h"

namespace uvremap {

engine::Vector2 Remap(engine::Vector2 uv, Mode mode) {
  switch (mode) {
    case Mode::ENull: return uv;
    case Mode::E90: return {uv.y, uv.x};
    case Mode::E180: return {1 - uv.x, 1 - uv.y};
    case Mode::E270: return {1 - uv.y, 1 - uv.x};
  }
  return uv;
}

void RemapMesh(engine::SceneObject& object, Mode mode) {
  auto* filter = object.Get<engine::MeshHolder>();
  engine::Mesh* mesh = filter ? filter->OwnMesh() : nullptr;
  if (!mesh) return;
  for (engine::Vector2& uv : mesh->uv) uv = Remap(uv, mode);
}

}  // namespace uvremap
