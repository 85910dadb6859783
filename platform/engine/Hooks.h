// Engine-internal: calls a component's hook at an engine call boundary,
// catching and logging what it throws so that the frame goes on.
#pragma once

#include <exception>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine::detail {

template <class Fn>
void CallHook(Component& component, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogException(e, component.TypeName() + "." + hook + " on " +
                        SceneObject::Describe(&component.Owner()));
  } catch (...) {
    LogMessage(LogType::Exception, "unknown exception (in " + component.TypeName() + "." + hook +
                                       " on " + SceneObject::Describe(&component.Owner()) + ")");
  }
}

}  // namespace engine::detail
