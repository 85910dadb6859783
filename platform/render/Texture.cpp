/*
 * Answers size and sprite-to-texture questions from asset table entries alone; a missing entry
 * gives an empty result, not an error.
 */
#include "platform/render/Texture.h"

namespace engine {

std::optional<PixelSize> SizeOf(const TextureName& texture) {
  const AssetEntry* entry = texture.Entry();
  if (!entry) return std::nullopt;
  return PixelSize{entry->width, entry->height};
}

TextureName TextureOf(const SpriteName& sprite) {
  const AssetEntry* entry = sprite.Entry();
  return entry ? TextureName{entry->texture} : TextureName{};
}

}  // namespace engine
