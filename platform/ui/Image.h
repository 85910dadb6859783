// Image: a UI node's picture — a sprite named by text, tinted by a colour
// with alpha. An override sprite, when set, is shown instead of the sprite
// and leaves the sprite as it was. Its colour (Graphic::color) tints it.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::string sprite;          // sprite name ("" for none)
  std::string overrideSprite;  // shown instead of `sprite` when not empty

  // The sprite that is shown: the override when set, else the sprite.
  const std::string& ShownSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }
};

}  // namespace engine
