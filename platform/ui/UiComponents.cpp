// The canvas UI's registrations: one line of fields per type. Vector and
// colour members are saved as one number field per part ("sizeDelta.x").
#include "platform/ui/UiComponents.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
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

// Registers `name` as the float `part` of the value member `member`.
template <class T, class V>
ComponentTypeBuilder<T>& Part(ComponentTypeBuilder<T>& type, const std::string& name, V T::*member,
                              float V::*part) {
  return type.Field(
      name,
      [member, part, name](T& c, const FieldValue& v) {
        (c.*member).*part = static_cast<float>(detail::ToReal(v, name));
      },
      [member, part](const T& c) -> FieldValue { return static_cast<double>((c.*member).*part); });
}

template <class T>
ComponentTypeBuilder<T>& VectorField(ComponentTypeBuilder<T>& type, const std::string& name,
                                     Vector2 T::*member) {
  Part(type, name + ".x", member, &Vector2::x);
  return Part(type, name + ".y", member, &Vector2::y);
}

template <class T>
ComponentTypeBuilder<T>& ColorField(ComponentTypeBuilder<T>& type, const std::string& name,
                                    Color T::*member) {
  Part(type, name + ".r", member, &Color::r);
  Part(type, name + ".g", member, &Color::g);
  Part(type, name + ".b", member, &Color::b);
  return Part(type, name + ".a", member, &Color::a);
}

void RegisterRectLayout() {
  auto type = ComponentRegistry::Register<RectLayout>("RectLayout");
  VectorField(type, "anchorMin", &RectLayout::anchorMin);
  VectorField(type, "anchorMax", &RectLayout::anchorMax);
  VectorField(type, "anchoredPosition", &RectLayout::anchoredPosition);
  VectorField(type, "sizeDelta", &RectLayout::sizeDelta);
  VectorField(type, "pivot", &RectLayout::pivot);
  type.Field("depth", &RectLayout::depth);
}

void RegisterImage() {
  auto type = ComponentRegistry::Register<Image>("Image")
                  .Field("sprite", &Image::sprite)
                  .Field("overrideSprite", &Image::overrideSprite);
  ColorField(type, "color", static_cast<Color Image::*>(&Image::color));
  type.Field("material", static_cast<std::string Image::*>(&Image::material));
}

void RegisterText() {
  auto type = ComponentRegistry::Register<Text>("Text")
                  .Field("text", &Text::text)
                  .Field("font", &Text::font)
                  .Field("fontSize", &Text::fontSize)
                  .Field("material", static_cast<std::string Text::*>(&Text::material))
                  .Field(
                      "alignment",
                      [](Text& t, const FieldValue& v) {
                        const std::int64_t a = detail::ToInt(v, "alignment");
                        if (a < 0 || a > 8) throw FormatError("field \"alignment\": 0 to 8 expected, got " + Describe(v));
                        t.alignment = static_cast<TextAnchor>(a);
                      },
                      [](const Text& t) -> FieldValue { return static_cast<std::int64_t>(t.alignment); });
  ColorField(type, "color", static_cast<Color Text::*>(&Text::color));
}

void RegisterControls() {
  ComponentRegistry::Register<Toggle>("Toggle")
      .Field("isOn", &Toggle::isOn)
      .Field("interactable", static_cast<bool Toggle::*>(&Toggle::interactable));
  ComponentRegistry::Register<Scrollbar>("Scrollbar").Field("value", &Scrollbar::value).Field("size", &Scrollbar::size);
  ComponentRegistry::Register<ScrollView>("ScrollView")
      .Field("horizontal", &ScrollView::horizontal)
      .Field("vertical", &ScrollView::vertical)
      .Field(
          "movementType",
          [](ScrollView& v, const FieldValue& value) {
            const std::int64_t m = detail::ToInt(value, "movementType");
            if (m < 0 || m > 2) throw FormatError("field \"movementType\": 0 to 2 expected, got " + Describe(value));
            v.movementType = static_cast<ScrollView::MovementType>(m);
          },
          [](const ScrollView& v) -> FieldValue { return static_cast<std::int64_t>(v.movementType); })
      .Field("elasticity", &ScrollView::elasticity)
      .Field("inertia", &ScrollView::inertia)
      .Field("decelerationRate", &ScrollView::decelerationRate)
      .Field("scrollSensitivity", &ScrollView::scrollSensitivity);
}

void RegisterButton() {
  ComponentRegistry::Register<Button>("Button")
      .Field("interactable", static_cast<bool Button::*>(&Button::interactable))
      .Field(
          "listeners",
          [](Button& b, const FieldValue& v) { b.SetListeners(detail::ToText(v, "listeners")); },
          [](const Button& b) -> FieldValue { return b.Listeners(); });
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
