// The texture-coordinate remap shared by UVRotate and UvAnimation: E90 and
// E270 mirror across a diagonal of the unit square, E180 is the half turn.
#pragma once

#include "platform/engine/Values.h"

namespace engine {
class SceneObject;
}

namespace uvremap {

enum class Mode { ENull = 0, E90 = 1, E180 = 2, E270 = 3 };

engine::Vector2 Remap(engine::Vector2 uv, Mode mode);
// Remaps the first uv set of the object's own mesh copy; nothing without a mesh filter.
void RemapMesh(engine::SceneObject& object, Mode mode);

}  // namespace uvremap
