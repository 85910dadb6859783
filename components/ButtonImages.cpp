/*
 * Keeps a control's look in step with its disabled state in two ways. SetButtonImage polls its
 * button in Frame and sets or clears the image's override sprite. SetButtonTextDisableColor
 * records text colours at the first frame, then reacts to the watched graphic's dirty marks
 * through Recolour, so it does no polling.
 */
#include "components/ButtonImages.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

void SetButtonImage::Created() { m_Btn = Owner().Get<engine::Button>(); }

void SetButtonImage::Frame() {
  engine::Button* button = m_Btn.Get();
  // Without m_Disable the override sprite is left alone, even while the button is interactable.
  if (!button || !m_Disable) return;
  auto* image = dynamic_cast<engine::Image*>(button->TargetGraphic());
  if (!image) return;
  if (button->IsInteractable()) {
    if (!image->overrideSprite.empty()) image->overrideSprite.clear();
  } else if (image->overrideSprite != m_Disable.name) {
    image->overrideSprite = m_Disable.name;
  }
}

bool SetButtonTextDisableColor::IsBlack(const engine::Color& c) {
  const float da = c.a - 1.0f;
  // Alpha counts too: black at alpha 0.5 sums to 0.25, far above the bound of about 1e-10.
  const float sum = c.r * c.r + c.g * c.g + c.b * c.b + da * da;
  return sum < 1e-5f * 1e-5f;
}

void SetButtonTextDisableColor::Created() {
  // A graphic set beforehand wins, then the button's, then the toggle's.
  if (m_targetGraphic) return;
  if (auto* button = Owner().Get<engine::Button>()) m_targetGraphic = button->TargetGraphic();
  if (m_targetGraphic) return;
  if (auto* toggle = Owner().Get<engine::Toggle>()) m_targetGraphic = toggle->TargetGraphic();
}

void SetButtonTextDisableColor::FirstFrame() {
  engine::Graphic* target = m_targetGraphic.Get();
  if (!target || m_DisableTexts.empty()) return;
  m_DisableTextSrcColors.clear();
  for (const auto& ref : m_DisableTexts) {
    engine::Text* text = ref.Get();
    // An empty slot for a missing text keeps both lists matched by index, which Recolour relies
    // on.
    m_DisableTextSrcColors.push_back(text ? std::optional<engine::Color>(text->color) : std::nullopt);
  }
  target->RegisterDirtyCallback(engine::Graphic::Mark::Vertices, *this, [this] { Recolour(); });
}

void SetButtonTextDisableColor::Recolour() {
  engine::Graphic* target = m_targetGraphic.Get();
  if (!target) return;
  const bool black = IsBlack(target->color);
  for (std::size_t i = 0; i < m_DisableTexts.size() && i < m_DisableTextSrcColors.size(); ++i) {
    engine::Text* text = m_DisableTexts[i].Get();
    if (!text || !m_DisableTextSrcColors[i]) continue;
    text->SetColor(black ? m_DisableTextColor : *m_DisableTextSrcColors[i]);
  }
}
