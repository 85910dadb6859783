// Registration of the canvas UI's component types.
#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/ScrollView.h"

namespace engine {

// Registers "Text", "Slider", "AlphaGroup", "RectLayout", "Image" and
// "Button", "Toggle", "Scrollbar" and "ScrollView" with their serialised fields.
void RegisterUiComponents();

// The scroll view's fields that "ScrollView" and the views derived from it
// all register (the scroll bars only "ScrollView" does), in saved order.
template <class T>
ComponentTypeBuilder<T> ScrollViewFields(ComponentTypeBuilder<T> type) {
  type.Field("content", &ScrollView::content)
      .Field("viewport", &ScrollView::viewport)
      .Field("horizontal", &ScrollView::horizontal)
      .Field("vertical", &ScrollView::vertical)
      .Field("movementType", &ScrollView::movementType)
      .Field("elasticity", &ScrollView::elasticity)
      .Field("inertia", &ScrollView::inertia)
      .Field("decelerationRate", &ScrollView::decelerationRate)
      .Field("scrollSensitivity", &ScrollView::scrollSensitivity);
  return type;
}

}  // namespace engine
