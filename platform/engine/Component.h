// Component and Behaviour: the parts that scene objects carry.
//
// Lifecycle hooks, in the order the engine calls them:
//   TemplateBuilt(root) — once, when the template instance holding the
//                 component is whole, before any other hook; `root` is the
//                 instance's root (paths saved in a template start there)
//   Created     — once, when the component exists on an object that is active
//                 in the hierarchy (deferred until the object first becomes so)
//   Enabled     — the behaviour became enabled and its object active
//   FirstFrame  — once, before its first per-frame step
//   Frame       — the per-frame step
//   AfterFrame  — once every behaviour's per-frame step has run
//   DrawGui     — the immediate-mode GUI pass
//   Paused(b)   — the app was paused (true) or resumed (false)
//   Disabled    — the behaviour was disabled or its object deactivated
//   Destroyed   — once, when the component is destroyed (end of frame)
// An exception thrown by a hook is caught and logged at the "Exception"
// level; the frame goes on. The engine calls FirstFrame, Frame, AfterFrame,
// DrawGui and Paused only for classes that override them (it finds out, once
// per class, when Behaviour's empty one is reached).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/Receivers.h"
#include "platform/engine/Routine.h"

namespace engine {

class SceneObject;

class Component : public Object {
 public:
  ~Component() override;
  // Components are kept in slabs by size, in the order made, so that a pass
  // over many of them reads memory that lies together.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);
  // Over-aligned components get blocks of their own.
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* memory, std::size_t size, std::align_val_t alignment);

  SceneObject& Owner() const { return *owner_; }
  // The class's table of methods reachable by name (messages, Invoke).
  virtual const ReceiverTable& Receivers() const { return ReceiverTable::None(); }
  // The component's type name, for logs: the registry's name when it has one.
  virtual std::string TypeName() const;
  // True once Destroy was called on it (or on its object).
  bool IsDestroyed() const { return destroyed_; }

  // Destroys this component at the end of the frame.
  static void Destroy(Component& component, float delaySeconds = 0);
  // Calls TemplateBuilt(root) on every component of `root` and below, in
  // tree order (the template layer, once an instance is whole). What a hook
  // throws passes to the caller, which then drops the instance.
  static void RunTemplateBuilt(SceneObject& root);

 protected:
  Component() = default;
  virtual void TemplateBuilt(SceneObject& /*root*/) {}
  virtual void Created() {}
  virtual void Destroyed() {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Behaviour;
  SceneObject* owner_ = nullptr;
  bool created_ = false;
  bool destroyed_ = false;
  bool ownerActive_ = false;  // the owner's activity, kept in step by the owner
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsLive() const;

  // Starts a routine on this behaviour; it runs at once up to its first wait.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  // Calls the method of this class named `method` (its receiver table) after
  // `delaySeconds` of game time; a name with no method is logged when due.
  void CallLater(std::string method, float delaySeconds);
  void CancelCallsLater();
  bool HasCallsLater() const;

 protected:
  virtual void Enabled() {}
  virtual void Disabled() {}

 private:
  friend class SceneObject;
  friend class Engine;

  // The hooks the engine calls on every behaviour, each frame or on a pause.
  enum Hook : std::uint8_t { kFirstFrame = 1, kFrame = 2, kAfterFrame = 4, kDrawGui = 8, kPaused = 16 };
  // Per class: the hooks it leaves to the empty defaults below, learnt the
  // first time one of them runs; the engine no longer calls those for it.
  struct ClassHooks {
    std::uint8_t defaults = 0;
  };
  // The defaults are private: a subclass overrides them but cannot call
  // them, so only the engine's virtual call reaches one, and only for a
  // class that does not define that hook.
  virtual void FirstFrame();
  virtual void Frame();
  virtual void AfterFrame();
  virtual void DrawGui();
  virtual void Paused(bool paused);
  bool Defines(Hook hook) const { return !classHooks_ || (classHooks_->defaults & hook) == 0; }
  void ReachedDefault(Hook hook) {
    if (classHooks_) classHooks_->defaults |= hook;
    ++defaultsReached_;
  }

  // Enabled, created, not destroyed and on an active object.
  bool Live() const { return enabled_ && created_ && !destroyed_ && ownerActive_; }
  // Behaviours freed so far in the process: while it stays the same, the
  // engine's lists hold no behaviour that is gone.
  static std::uint64_t freed_;
  // Times an empty default hook ran: a pass that sees it change drops what it learnt.
  static std::uint64_t defaultsReached_;

  // The flags first, beside the component's: what a pass reads lies together.
  bool enabled_ = true;
  bool started_ = false;
  bool enabledHookRan_ = false;  // Enabled ran without a matching Disabled
  ClassHooks* classHooks_ = nullptr;  // set when the engine registers it
  // Kept by the engine so that stopping or cancelling what a behaviour has
  // not got costs nothing: its routines not yet stopped, its delayed calls.
  std::uint32_t routines_ = 0;
  std::uint32_t callsLater_ = 0;
};

}  // namespace engine
