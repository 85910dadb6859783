// The canvas UI's registrations: one line of fields per type. Vectors and
// colours are saved as lists of numbers ("sizeDelta": [-40, 30]).
#include "platform/ui/UiComponents.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace engine {
namespace {

// Each string is the key the field is saved under, so renaming a member is harmless here while
// changing its string breaks the match with data already saved.
void RegisterRectLayout() {
  ComponentRegistry::Register<RectLayout>("RectLayout")
      .Field("anchorMin", &RectLayout::anchorMin)
      .Field("anchorMax", &RectLayout::anchorMax)
      .Field("anchoredPosition", &RectLayout::anchoredPosition)
      .Field("sizeDelta", &RectLayout::sizeDelta)
      .Field("pivot", &RectLayout::pivot)
      .Field("depth", &RectLayout::depth);
}

void RegisterImage() {
  ComponentRegistry::Register<Image>("Image")
      .Field("sprite", &Image::sprite)
      .Field("overrideSprite", &Image::overrideSprite)
      .Field("color", &Image::color)
      .Field("material", &Image::material);
}

void RegisterText() {
  // The fields are bound to the members, not to SetText or SetFontSize. A text or fontSize written
  // this way is noticed by Text::CheckUnseenChanges, which compares both with the values last
  // built.
  ComponentRegistry::Register<Text>("Text")
      .Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("color", &Text::color)
      .Field("material", &Text::material);
}

void RegisterButton() {
  ComponentRegistry::Register<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("listeners", &Button::SetListeners, &Button::Listeners);
}

void RegisterControls() {
  // isOn is written without SetIsOn, so loading calls no listener, and Toggle::FirstFrame brings
  // the graphic into line. The state colours have no field here, so they are not saved with a
  // toggle.
  ComponentRegistry::Register<Toggle>("Toggle")
      .Field("isOn", &Toggle::isOn)
      .Field("graphic", &Toggle::graphic)
      .Field("interactable", &Toggle::interactable)
      .Field("targetGraphic", &Toggle::targetGraphic);
  ComponentRegistry::Register<Scrollbar>("Scrollbar")
      .Field("value", &Scrollbar::value)
      .Field("size", &Scrollbar::size)
      .Field("interactable", &Scrollbar::interactable);
  // ScrollViewFields returns the builder, so the two bars follow the shared fields in saved order.
  // They are added here because views derived from ScrollView use the same helper without them.
  ScrollViewFields(ComponentRegistry::Register<ScrollView>("ScrollView"))
      .Field("horizontalScrollbar", &ScrollView::horizontalScrollbar)
      .Field("verticalScrollbar", &ScrollView::verticalScrollbar);
}

}  // namespace

void RegisterUiComponents() {
  RegisterText();
  ComponentRegistry::Register<Slider>("Slider").Field("value", &Slider::value);
  ComponentRegistry::Register<AlphaGroup>("AlphaGroup")
      .Field("alpha", &AlphaGroup::alpha)
      .Field("interactable", &AlphaGroup::interactable);
  RegisterRectLayout();
  RegisterImage();
  RegisterButton();
  RegisterControls();
}

}  // namespace engine
