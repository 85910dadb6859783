// Textures and sprites as the asset table names them: a texture's pixel
// size, and the texture a sprite is cut from.
#pragma once

#include <optional>

#include "platform/engine/AssetTable.h"

namespace engine {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(PixelSize, PixelSize) = default;
};

// The texture's pixel size, or nullopt for none or a name the table lacks.
std::optional<PixelSize> SizeOf(const TextureName& texture);
// The texture the sprite is on (empty for none).
TextureName TextureOf(const SpriteName& sprite);

}  // namespace engine
