// NotifyEach: calls an event on every component of an object that
// implements the receiver interface R, in component order (the pointer and
// collider passes deliver their events this way).
#pragma once

#include "platform/engine/SceneObject.h"

namespace engine {

// Calls `event(receiver)` for each R on `object` (nothing for nullptr).
template <class R, class Fn>
void NotifyEach(SceneObject* object, Fn&& event) {
  if (!object) return;
  for (R* receiver : object->GetAll<R>()) event(*receiver);
}

}  // namespace engine
