// Engine-internal: calls a component's hook at an engine call boundary,
// catching and logging what it throws so that the frame goes on.
#pragma once

#include <exception>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine::detail {

// Logs what a hook threw; call it from a catch block.
inline void LogHookException(Component& component, const char* hook) {
  const std::string where = component.TypeName() + "." + hook + " on " + SceneObject::Describe(&component.Owner());
  try {
    throw;
  } catch (const std::exception& e) {
    LogException(e, where);
  } catch (...) {
    LogMessage(LogType::Exception, "unknown exception (in " + where + ")");
  }
}

template <class Fn>
void CallHook(Component& component, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (...) {
    LogHookException(component, hook);
  }
}

}  // namespace engine::detail
