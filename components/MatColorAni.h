// vq::MatColorAni: writes `_color` every frame into the shared materials of
// `renders` — into the colour property named `_name` when that name is
// longer than 2 characters, else into the main colour. Unset renderers and
// renderers without a material are skipped.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"

namespace engine {
class Renderer;
}

namespace vq {

class MatColorAni : public engine::Behaviour {
 public:
  std::string _name;
  engine::Color _color{0, 0, 0, 0};
  std::vector<engine::Ref<engine::Renderer>> renders;

 protected:
  void Frame() override;
};

}  // namespace vq
