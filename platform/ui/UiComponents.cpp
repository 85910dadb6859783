#include "platform/ui/UiComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace engine {

void RegisterUiComponents() {
  ComponentRegistry::Register<Text>("Text").Field("text", &Text::text);
  ComponentRegistry::Register<Slider>("Slider").Field("value", &Slider::value);
}

}  // namespace engine
