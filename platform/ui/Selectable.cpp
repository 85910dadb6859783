// Selectables: interactability through the alpha groups, and the state tint.
#include "platform/ui/Selectable.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/UiPointer.h"

namespace engine {

// Walks from the object itself up through its parents, and the first group with its flag off ends
// the walk. A group lower down therefore cannot allow what one above it forbids; with no groups at
// all the answer is true.
bool GroupsAllowInteraction(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->GetTransform().ParentObject()) {
    for (const AlphaGroup* group : o->GetAll<AlphaGroup>()) {
      if (!group->interactable) return false;
    }
  }
  return true;
}

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(Owner()); }

// The order of the tests is the priority. A selected control under the pointer shows Selected, not
// Highlighted, and a press whose pointer has slid off shows Selected or Normal until the pointer
// comes back.
Selectable::State Selectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (selected_) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return Owner().Get<Graphic>();
}

void Selectable::ApplyState() { StateTransition(CurrentState()); }

void Selectable::StateTransition(State state) {
  Graphic* graphic = TargetGraphic();
  if (!graphic) return;
  switch (state) {
    case State::Normal: graphic->SetTint(normalColor); break;
    case State::Highlighted: graphic->SetTint(highlightedColor); break;
    case State::Pressed: graphic->SetTint(pressedColor); break;
    case State::Selected: graphic->SetTint(selectedColor); break;
    case State::Disabled: graphic->SetTint(disabledColor); break;
  }
}

// The pointer pass is what calls the handlers below.
void Selectable::Created() { Engine::Current().Service<UiPointerPass>(); }
void Selectable::AfterFrame() { ApplyState(); }

void Selectable::PointerEntered(const PointerEvent&) {
  pointerInside_ = true;
  ApplyState();
}

void Selectable::PointerExited(const PointerEvent&) {
  pointerInside_ = false;
  ApplyState();
}

void Selectable::PointerPressed(const PointerEvent&) {
  // Only the press is refused while input is off. Release and exit always clear their flags, so a
  // control disabled in mid-press does not stay pressed once it is enabled again.
  if (!IsInteractable()) return;
  pointerDown_ = true;
  ApplyState();
}

void Selectable::PointerReleased(const PointerEvent&) {
  pointerDown_ = false;
  ApplyState();
}

void Selectable::Selected() {
  selected_ = true;
  ApplyState();
}

void Selectable::Deselected() {
  selected_ = false;
  ApplyState();
}

}  // namespace engine
