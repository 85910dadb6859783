// Free toggles: hooks with lazily copied class-wide defaults.
#include "components/ToggleFree.h"

namespace GamePlugin {

ToggleFree::Hook ToggleFree::onEnter2{"ToggleFree.onEnter2"};
ToggleFree::Hook ToggleFree::onExit2{"ToggleFree.onExit2"};
ToggleFree::Hook ToggleFree::onSelect{"ToggleFree.onSelect"};
ToggleFree::Hook ToggleFree::onSelect2{"ToggleFree.onSelect2"};

void ToggleFree::CallOrCopy(Hook& hook, const Hook& fallback) {
  if (hook.Empty()) hook = fallback;
  if (!hook.Empty()) hook.Invoke(*this);
}

void ToggleFree::PointerEntered(const engine::PointerEvent& event) {
  CallOrCopy(onEnter, onEnter2);
  Toggle::PointerEntered(event);
}

void ToggleFree::PointerExited(const engine::PointerEvent& event) {
  CallOrCopy(onExit, onExit2);
  Toggle::PointerExited(event);
}

void ToggleFree::Selected() {
  CallOrCopy(onSelect, onSelect2);
  Toggle::Selected();
}

}  // namespace GamePlugin
