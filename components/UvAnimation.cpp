#include "components/UvAnimation.h"

#include "components/UvRemap.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {
constexpr engine::Vector2 kAside{-1, 0};
}

engine::Material* UvAnimation::TheMaterial() {
  auto* renderer = Owner().Get<engine::Renderer>();
  return renderer ? renderer->OwnMaterial(0) : nullptr;
}

void UvAnimation::Created() {
  if (uvAnimationTileX < 1 || uvAnimationTileY < 1) return;
  inert_ = false;
  fDelay = delay;
  size = {1.0f / static_cast<float>(uvAnimationTileX), 1.0f / static_cast<float>(uvAnimationTileY)};
  engine::Material* material = TheMaterial();
  if (material) material->SetTextureScale(engine::Material::kMainTexture, size);
  isGrid = uvAnimationTileX > 1 || uvAnimationTileY > 1;
  uvremap::RemapMesh(Owner(), static_cast<uvremap::Mode>(rotation));
  if (delay > 0 && material) material->SetTextureOffset(engine::Material::kMainTexture, kAside);
  fStartTime = engine::Time::GameSeconds();
}

void UvAnimation::Frame() {
  if (inert_) return;
  engine::Material* material = TheMaterial();
  delay -= engine::Time::FrameSeconds();
  if (delay > 0 || isFinish) {
    if (material) material->SetTextureOffset(engine::Material::kMainTexture, kAside);
    return;
  }
  offset = isGrid ? GridOffset() : ScrollOffset();
  if (material) material->SetTextureOffset(engine::Material::kMainTexture, offset);
}

engine::Vector2 UvAnimation::GridOffset() {
  int i = static_cast<int>((engine::Time::GameSeconds() - fStartTime - fDelay) * framesPerSecond);
  const int total = uvAnimationTileX * uvAnimationTileY;
  if (playMode == PlayMode::Once && i > total - 2) isFinish = true;
  i %= total;
  const int column = i % uvAnimationTileX;
  const int row = i / uvAnimationTileX;
  return {size.x * static_cast<float>(column), 1 - size.y - size.y * static_cast<float>(row)};
}

engine::Vector2 UvAnimation::ScrollOffset() {
  if (step < 0) {
    if (playMode == PlayMode::Once) isFinish = true;
    if (playMode == PlayMode::Once || playMode == PlayMode::Loop) step = 1;
  }
  const engine::Vector2 now{step, 0};
  step -= offsetSpeed;
  return now;
}
