// Toggles: a click flips the value.
#include "platform/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (isOn == on) return;
  // Stored before the listeners run, so one that sets the same value returns at once.
  isOn = on;
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
  onValueChanged.Invoke(isOn);
}

void Toggle::PointerClicked(const PointerEvent&) {
  if (IsInteractable() && IsLive()) SetIsOn(!isOn);
}

void Toggle::FirstFrame() {
  // Shows an isOn written without SetIsOn; no listener is told.
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

}  // namespace engine
