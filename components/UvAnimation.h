// UvAnimation: either plays a grid of tiles as a flip-book that follows the
// play time since its creation, or, for a single tile, scrolls the texture
// by `offsetSpeed` every frame. It can wait `delay` seconds (texture moved
// aside to (-1, 0)), play once (then move the texture aside for good) or
// loop. It remaps its mesh's texture coordinates once, at creation. Always
// on the renderer's own copy of its first material. Tile counts below 1
// leave it inert.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Values.h"

namespace engine {
class Material;
}

class UvAnimation : public engine::Behaviour {
 public:
  enum class RotationMode { ENull = 0, E90 = 1, E180 = 2, E270 = 3 };
  enum class PlayMode { Once = 0, Loop = 1 };

  RotationMode rotation = RotationMode::ENull;
  PlayMode playMode = PlayMode::Once;
  float delay = 0;
  int uvAnimationTileX = 1;
  int uvAnimationTileY = 1;
  float framesPerSecond = 10;
  float offsetSpeed = 0.03f;

  bool IsFinished() const { return isFinish; }

 protected:
  void Created() override;
  void Frame() override;

 private:
  engine::Material* TheMaterial();
  engine::Vector2 GridOffset();
  engine::Vector2 ScrollOffset();

  engine::Vector2 size;
  engine::Vector2 offset;
  bool isFinish = false;
  bool isGrid = false;
  bool inert_ = true;
  float step = 1;
  float fDelay = 0;
  float fStartTime = 0;
};
