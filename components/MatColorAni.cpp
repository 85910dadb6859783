/*
 * Writes the component's colour into each listed renderer's first shared material every frame, so
 * other renderers using that material change too.
 */
#include "components/MatColorAni.h"

#include "platform/render/Renderer.h"

namespace vq {

void MatColorAni::Frame() {
  for (const engine::Ref<engine::Renderer>& ref : renders) {
    engine::Renderer* renderer = ref.Get();
    engine::Material* material = renderer ? renderer->SharedMaterial(0) : nullptr;
    if (!material) continue;
    if (_name.size() > 2) {
      material->SetColor(_name, _color);
    } else {
      material->color = _color;
    }
  }
}

}  // namespace vq
