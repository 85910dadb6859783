// ToggleFree: a toggle that calls game hooks when the pointer enters or
// leaves it and when it becomes selected, before the toggle's own handling.
// A control's empty onEnter / onExit is filled lazily from the class-wide
// default (onEnter2 / onExit2) at the first event that finds it empty;
// onSelect, class-wide, is filled from onSelect2 the same way.
#pragma once

#include "platform/engine/Callback.h"
#include "platform/ui/Toggle.h"

namespace GamePlugin {

class ToggleFree : public engine::Toggle {
 public:
  using Hook = engine::Callback<ToggleFree&>;

  Hook onEnter{"a ToggleFree's onEnter"};
  Hook onExit{"a ToggleFree's onExit"};
  static Hook onEnter2;
  static Hook onExit2;
  static Hook onSelect;
  static Hook onSelect2;

  void PointerEntered(const engine::PointerEvent& event) override;
  void PointerExited(const engine::PointerEvent& event) override;
  void Selected() override;

 private:
  // Calls `hook`, first filling it from `fallback` when it is empty.
  void CallOrCopy(Hook& hook, const Hook& fallback);
};

}  // namespace GamePlugin
