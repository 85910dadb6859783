// SpriteAnimation: plays a sprite sheet of `x` columns and `y` rows as a
// flip-book at `FPS` frames per second of game time, forwards (reading
// order, top row first) or in reverse, by stepping the "_MainTex" offset of
// one of its renderer's materials (its own copy). The frame is kept as a
// column and a row, and the offsets are derived from them, so every cycle
// has exactly x × y frames whatever the sheet's size. A sheet with fewer
// than one column or row leaves the component inert.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Material;
}

class SpriteAnimation : public engine::Behaviour {
 public:
  int materialID = 0;
  int x = 0;
  int y = 0;
  float FPS = 15;
  bool reverse = false;

 protected:
  void FirstFrame() override;
  void Frame() override;

 private:
  void Step();
  void ApplyOffset();

  float xTiling = 0;
  float yTiling = 0;
  float xOffset = 0;
  float yOffset = 0;
  float xAccumulate = 0;
  float speed = 0;
  int column_ = 0;  // the current frame; row 0 is the top row
  int row_ = 0;
  bool inert_ = true;
  engine::Material* material = nullptr;  // the renderer's own copy, which the renderer keeps
};
