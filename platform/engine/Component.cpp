// Component and Behaviour: enabling, routines and invocations, all of which
// go through the running engine.
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Hooks.h"
#include "platform/engine/SceneObject.h"

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer sees every component's own block
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;  // larger components get blocks of their own
constexpr std::size_t kSlabBytes = 64 * 1024;

// One free list per size class. Slabs are kept for the whole process: a
// freed component's block waits for the next component of its size.
struct ComponentPool {
  struct Free {
    Free* next;
  };
  Free* lists[kLargest / kGrain] = {};
  std::vector<std::unique_ptr<std::byte[]>> slabs;
  std::byte* cursor = nullptr;
  std::byte* end = nullptr;

  void* Take(std::size_t size) {
    const std::size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    Free*& head = lists[rounded / kGrain - 1];
    if (head) return std::exchange(head, head->next);
    if (cursor == nullptr || static_cast<std::size_t>(end - cursor) < rounded) {
      slabs.push_back(std::make_unique<std::byte[]>(kSlabBytes));
      cursor = slabs.back().get();
      end = cursor + kSlabBytes;
    }
    return std::exchange(cursor, cursor + rounded);
  }
  void Give(void* memory, std::size_t size) {
    const std::size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    Free*& head = lists[rounded / kGrain - 1];
    head = new (memory) Free{head};
  }
};

ComponentPool& Pool() {
  static auto* pool = new ComponentPool;  // never destroyed: components may outlive static destruction
  return *pool;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (!kPooled || size > kLargest) return ::operator new(size);
  return Pool().Take(size);
}

void Component::operator delete(void* memory, std::size_t size) {
  if (!kPooled || size > kLargest) return ::operator delete(memory, size);
  Pool().Give(memory, size);
}

void* Component::operator new(std::size_t size, std::align_val_t alignment) {
  return ::operator new(size, alignment);
}

void Component::operator delete(void* memory, std::size_t size, std::align_val_t alignment) {
  ::operator delete(memory, size, alignment);
}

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
std::uint64_t Behaviour::defaultsReached_ = 0;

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
