/*
 * Shows one cell of a texture grid at a time by shifting the main texture's offset. FirstFrame
 * prepares the cell size, the start cell and the material, and clears inert_ only once all are in
 * place, so Frame cannot reach a null material. Frame then gathers time, and Step and ApplyOffset
 * turn it into a new cell.
 */
#include "components/SpriteAnimation.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

void SpriteAnimation::FirstFrame() {
  if (x < 1 || y < 1) return;
  xTiling = 1.0f / static_cast<float>(x);
  yTiling = 1.0f / static_cast<float>(y);
  // Scaled like the threshold xTiling: with 4 columns at 15 FPS, 3.75 a second passes 0.25 after
  // 1/15 second.
  speed = FPS * xTiling;
  xAccumulate = 0;
  column_ = reverse ? x - 1 : 0;
  row_ = reverse ? y - 1 : 0;
  auto* renderer = Owner().Get<engine::Renderer>();
  if (!renderer) return;
  const bool inRange = materialID >= 0 && static_cast<std::size_t>(materialID) < renderer->MaterialCount();
  material = renderer->OwnMaterial(inRange ? static_cast<std::size_t>(materialID) : 0);
  if (!material) return;
  inert_ = false;
  material->SetTextureScale(engine::Material::kMainTexture, {xTiling, yTiling});
  ApplyOffset();
}

void SpriteAnimation::Frame() {
  if (inert_) return;
  xAccumulate += engine::Time::FrameSeconds() * speed;
  if (xAccumulate > xTiling) {
    Step();
    xAccumulate = 0;
  }
  ApplyOffset();
}

// One frame on in reading order (back in reverse), wrapping after the last.
void SpriteAnimation::Step() {
  if (!reverse) {
    if (++column_ >= x) {
      column_ = 0;
      row_ = row_ + 1 >= y ? 0 : row_ + 1;
    }
    return;
  }
  if (--column_ < 0) {
    column_ = x - 1;
    row_ = row_ - 1 < 0 ? y - 1 : row_ - 1;
  }
}

void SpriteAnimation::ApplyOffset() {
  xOffset = static_cast<float>(column_) * xTiling;
  // Texture rows count from the bottom: with 4 rows, row 0 gets offset 0.75.
  yOffset = static_cast<float>(y - 1 - row_) * yTiling;
  material->SetTextureOffset(engine::Material::kMainTexture, {xOffset, yOffset});
}
