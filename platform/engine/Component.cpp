// Component and Behaviour: enabling, routines and invocations, all of which
// go through the running engine.
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Hooks.h"
#include "platform/engine/SceneObject.h"

namespace engine {

Component::~Component() = default;

std::string Component::TypeName() const {
  if (const auto* name = ComponentRegistry::NameOf(typeid(*this))) return *name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : typeid(*this).name();
}

void Component::Destroy(Component& component, float delaySeconds) {
  Engine::Current().DestroyLater(component, delaySeconds);
}

void Component::RunTemplateBuilt(SceneObject& root) {
  auto visit = [&root](auto& self, SceneObject& object) -> void {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) object.GetComponentAt(i).TemplateBuilt(root);
    const Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) self(self, transform.GetChild(i).Owner());
  };
  visit(visit, root);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!created_ || destroyed_ || !Owner().ActiveInHierarchy()) return;
  if (enabled && !enabledHookRan_) {
    enabledHookRan_ = true;
    detail::CallHook(*this, "Enabled", [this] { Enabled(); });
  } else if (!enabled && enabledHookRan_) {
    enabledHookRan_ = false;
    detail::CallHook(*this, "Disabled", [this] { Disabled(); });
  }
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && created_ && !destroyed_ && Owner().ActiveInHierarchy();
}

RoutineId Behaviour::StartRoutine(Routine routine) {
  return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Behaviour::StopAllRoutines() { Engine::Current().StopAllRoutines(*this); }

bool Behaviour::IsRoutineRunning(RoutineId id) const {
  return Engine::Current().IsRoutineRunning(id);
}

void Behaviour::Invoke(std::string method, float delaySeconds) {
  Engine::Current().Invoke(*this, std::move(method), delaySeconds);
}

void Behaviour::CancelInvoke() { Engine::Current().CancelInvoke(*this); }
bool Behaviour::IsInvoking() const { return Engine::Current().IsInvoking(*this); }

}  // namespace engine
