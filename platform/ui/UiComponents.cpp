// The canvas UI's registrations: one line of fields per type. Vectors and
// colours are saved as lists of numbers ("sizeDelta": [-40, 30]).
#include "platform/ui/UiComponents.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

void RegisterRectLayout() {
  ComponentRegistry::Register<RectLayout>("RectLayout")
      .Field("anchorMin", &RectLayout::anchorMin)
      .Field("anchorMax", &RectLayout::anchorMax)
      .Field("anchoredPosition", &RectLayout::anchoredPosition)
      .Field("sizeDelta", &RectLayout::sizeDelta);
}

void RegisterImage() {
  ComponentRegistry::Register<Image>("Image")
      .Field("sprite", &Image::sprite)
      .Field("overrideSprite", &Image::overrideSprite)
      .Field("color", &Image::color);
}

void RegisterButton() {
  ComponentRegistry::Register<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field(
          "listeners",
          [](Button& b, const FieldValue& v) { b.SetListeners(detail::ToText(v, "listeners")); },
          [](const Button& b) -> FieldValue { return b.Listeners(); });
}

}  // namespace

void RegisterUiComponents() {
  ComponentRegistry::Register<Text>("Text").Field("text", &Text::text);
  ComponentRegistry::Register<Slider>("Slider").Field("value", &Slider::value);
  ComponentRegistry::Register<AlphaGroup>("AlphaGroup").Field("alpha", &AlphaGroup::alpha);
  RegisterRectLayout();
  RegisterImage();
  RegisterButton();
}

}  // namespace engine
