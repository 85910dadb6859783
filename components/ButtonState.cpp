/*
 * Turns pointer events into looks. FirstFrame stores the starting colour and sprite in `old`;
 * enter, press and release apply their own state if it is switched on, and exit applies `old`. The
 * button subclass adds a callback behind the base handling of enter and exit.
 */
#include "components/ButtonState.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

void ButtonState::OnState::Set(ButtonState& but) const {
  engine::SceneObject& object = but.Owner();
  if (auto* graphic = object.Get<engine::Graphic>()) graphic->SetColor(color);
  if (auto* image = object.Get<engine::Image>()) image->sprite = sprite.name;
  // Hiding all three before showing its own lets states share one object: it ends up active.
  for (const OnState* state : {&but.OnDown, &but.OnEnter, &but.OnUp}) {
    if (engine::SceneObject* o = state->obj.Get()) o->Activate(false);
  }
  if (engine::SceneObject* o = obj.Get()) o->Activate(true);
}

void ButtonState::FirstFrame() {
  OnState first;
  if (auto* graphic = Owner().Get<engine::Graphic>()) first.color = graphic->color;
  if (auto* image = Owner().Get<engine::Image>()) first.sprite = engine::SpriteName{image->sprite};
  old = first;
}

void ButtonState::PointerEntered(const engine::PointerEvent&) {
  if (OnEnter.isOn) OnEnter.Set(*this);
}

void ButtonState::PointerExited(const engine::PointerEvent&) {
  // `old` names no object, so leaving hides all three state objects; before the first frame
  // nothing happens.
  if (old) old->Set(*this);
}

void ButtonState::PointerPressed(const engine::PointerEvent&) {
  if (OnDown.isOn) OnDown.Set(*this);
}

void ButtonState::PointerReleased(const engine::PointerEvent&) {
  if (OnUp.isOn) OnUp.Set(*this);
}

void ButtonForEnterLeaveCallback::PointerEntered(const engine::PointerEvent& event) {
  Button::PointerEntered(event);
  m_enterCallback.Invoke();
}

void ButtonForEnterLeaveCallback::PointerExited(const engine::PointerEvent& event) {
  Button::PointerExited(event);
  m_exitCallback.Invoke();
}
