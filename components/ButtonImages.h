// Button looks the canvas UI's transitions do not offer:
//
// SetButtonImage shows `m_Disable` as the override sprite of its button's
// image while the button is not interactable (its own switch or an alpha
// group above it), and clears any override sprite while it is.
//
// SetButtonTextDisableColor turns `m_DisableTexts` to `m_DisableTextColor`
// whenever the watched graphic's vertices are marked dirty while its colour
// is black (sum of squared differences from opaque black below
// 1e-5f × 1e-5f, in float), and otherwise gives back each text the colour it
// had at the first frame. Texts without a recorded colour are left alone;
// the callback holds the component weakly.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"

namespace engine {
class Button;
class Graphic;
class Text;
}  // namespace engine

class SetButtonImage : public engine::Behaviour {
 public:
  engine::SpriteName m_Disable;

 protected:
  void Created() override;
  void Frame() override;

 private:
  engine::Ref<engine::Button> m_Btn;
};

class SetButtonTextDisableColor : public engine::Behaviour {
 public:
  engine::Ref<engine::Graphic> m_targetGraphic;
  std::vector<engine::Ref<engine::Text>> m_DisableTexts;
  engine::Color m_DisableTextColor{70.0f / 255.0f, 69.0f / 255.0f, 69.0f / 255.0f, 1};

  // Opaque black within the bound.
  static bool IsBlack(const engine::Color& c);

 protected:
  void Created() override;
  void FirstFrame() override;

 private:
  void Recolour();
  std::vector<std::optional<engine::Color>> m_DisableTextSrcColors;
};
