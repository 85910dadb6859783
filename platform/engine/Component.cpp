// Component and Behaviour: enabling, routines and invocations, all of which
// go through the running engine.
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cassert>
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
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) object.ComponentAt(i).TemplateBuilt(root);
    const Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.CountChildren(); ++i) self(self, transform.Child(i).Owner());
  };
  visit(visit, root);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!created_ || destroyed_ || !Owner().IsActiveInTree()) return;
  if (enabled && !enabledHookRan_) {
    enabledHookRan_ = true;
    detail::CallHook(*this, "Enabled", [this] { Enabled(); });
  } else if (!enabled && enabledHookRan_) {
    enabledHookRan_ = false;
    detail::CallHook(*this, "Disabled", [this] { Disabled(); });
  }
}

void Behaviour::FirstFrame() { ReachedDefault(kFirstFrame); }
void Behaviour::Frame() { ReachedDefault(kFrame); }
void Behaviour::AfterFrame() { ReachedDefault(kAfterFrame); }
void Behaviour::DrawGui() { ReachedDefault(kDrawGui); }
void Behaviour::Paused(bool /*paused*/) { ReachedDefault(kPaused); }

std::uint64_t Behaviour::freed_ = 0;

Behaviour::~Behaviour() { ++freed_; }

bool Behaviour::IsLive() const {
  assert(ownerActive_ == Owner().IsActiveInTree() && "a component's cached activity is out of step: this is a bug");
  return Live();
}

RoutineId Behaviour::StartRoutine(Routine routine) {
  return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Behaviour::StopAllRoutines() { Engine::Current().StopAllRoutines(*this); }

bool Behaviour::IsRoutineRunning(RoutineId id) const {
  return Engine::Current().IsRoutineRunning(id);
}

void Behaviour::CallLater(std::string method, float delaySeconds) {
  Engine::Current().CallLater(*this, std::move(method), delaySeconds);
}

void Behaviour::CancelCallsLater() { Engine::Current().CancelCallsLater(*this); }
bool Behaviour::HasCallsLater() const { return Engine::Current().HasCallsLater(*this); }

}  // namespace engine
