// Toggle: a selectable that flips `isOn` when clicked (while interactable)
// and tells its listeners the new value. `graphic`, when set, is enabled
// while the toggle is on.
#pragma once

#include "platform/engine/Callback.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public PointerClickReceiver {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;
  Callback<bool> onValueChanged{"a Toggle's value listener"};

  // Sets the value; a change shows on the graphic and reaches the listeners.
  void SetIsOn(bool on);
  void PointerClicked(const PointerEvent& event) override;

 protected:
  void FirstFrame() override;
};

}  // namespace engine
