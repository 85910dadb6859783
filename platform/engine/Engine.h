// Engine: one run of the engine — the scene, the frame and its passes, the
// routine scheduler, delayed invocations and end-of-frame destruction. One
// engine exists at a time (Engine::Current); the player and the test scene
// make it. Main thread only.
//
// The frame runs the passes of FramePass (FramePass.h), in this order:
//   Time             advance time, sample input
//   Network          poll network transfers (NetService, net/NetService.h)
//   NativeMessages   deliver the native side's messages (native/NativeMessages.h)
//   PurchaseAnswers  the scripted store's answers due (native/PurchaseService.cpp)
//   FirstFrame       FirstFrame of behaviours that have not had it
//   UiPointer        pointer events to UI nodes (UiPointerPass, ui/UiPointer.h)
//   ColliderPointer  pointer events, overlaps of colliders (render/ColliderPointer.h)
//   Frame            the per-frame step (Frame)
//   Routines         resume routines and delayed invocations whose wait is over
//   Tweens           tweening (tween/Tweens.cpp)
//   Animation        legacy animations and their events (render/Animation.cpp)
//   AfterFrame       AfterFrame
//   Canvas           rebuild marked graphics (CanvasQueue, ui/CanvasPass.h)
//   Gui              DrawGui
//   Destroy          destroy what was destroyed during the frame, and what is due
// A pass is the engine's own or a service's: a PassService holds it while
// the service lives. Work that is not a service (a test's or a benchmark's
// probe) joins a pass with JoinPass and runs after the pass's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <string>
#include <vector>

#include "platform/engine/FramePass.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace engine {

class Behaviour;
class Component;
class SceneObject;

class Engine {
 public:
  // Starts a run on `clock` (which must outlive the engine).
  explicit Engine(const Clock& clock);
  // Destroys the scene (its hooks run) and ends the run.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine; asserts that one exists.
  static Engine& Current();
  static Engine* CurrentOrNull();

  Scene& GetScene() { return scene_; }
  void RunFrame();
  // Calls Paused(paused) on every live behaviour.
  void SetPaused(bool paused);

  // Adds `work` to `pass`, after the pass's own work (for work that is not a
  // service: tests, benchmarks); returns an id for LeavePass.
  int JoinPass(FramePass pass, std::function<void()> work);
  void LeavePass(int id);

  // Scheduler (Behaviour's routine and invoke calls land here).
  RoutineId StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines(const Behaviour& owner);
  bool IsRoutineRunning(RoutineId id) const;
  std::size_t RoutineCount() const;
  void CallLater(Behaviour& owner, std::string method, float delaySeconds);
  void CancelCallsLater(Behaviour& owner);
  bool HasCallsLater(const Behaviour& owner) const;

  // End-of-frame destruction (SceneObject::Destroy, Component::Destroy).
  void DestroyLater(SceneObject& object, float delaySeconds);
  void DestroyLater(Component& component, float delaySeconds);

  // The run's service of type T (constructed as T(Engine&) on first use):
  // the one way a service is made.
  template <class T>
  T& Service() {
    std::unique_ptr<EngineService>& slot = services_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<T>(*this);
    return static_cast<T&>(*slot);
  }
  // The service of type T when it was made, else nullptr.
  template <class T>
  T* FindService() {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // The running engine's service of type T when an engine runs and made
  // one, else nullptr (for code that may run with no engine).
  template <class T>
  static T* FindCurrentService() {
    Engine* engine = CurrentOrNull();
    return engine ? engine->FindService<T>() : nullptr;
  }

  // Destroys now what is due (the destroy pass; also used to clear the scene).
  void RunDestroyNow();

  // Engine side: a behaviour was added (it joins the frame from the next pass).
  void Register(Behaviour& behaviour);

 private:
  struct Pass;
  struct Probe;
  struct RoutineSlot;
  struct Invocation;
  struct PendingDestroy;

  // Behaviours in the order made, as weak handles: every one, those still
  // waiting for FirstFrame, or those whose class may define one hook. Kept in
  // step as behaviours are made; an entry that is gone or spent (started, or
  // its class found to lack the hook) is skipped, and dropped once no pass runs.
  struct BehaviourList {
    struct Entry {
      Ref<Behaviour> ref;
      Behaviour* behaviour;  // trusted while no behaviour was freed since `checkedAt`
    };
    std::vector<Entry> entries;
    std::uint64_t checkedAt = ~std::uint64_t{0};  // behaviours freed when every entry was last known to be there
    bool stale = false;                          // holds entries to drop
  };
  // Calls `visit` on each behaviour of `list` that is still there, in order;
  // behaviours added meanwhile wait for the next pass. `visit` returns true
  // when its entry may be spent now. What it throws is logged as thrown by
  // the behaviour's `hook`.
  template <class Spent, class Visit>
  void RunOver(BehaviourList& list, const char* hook, Spent spent, Visit visit);
  // Drops the entries that are gone or spent (not while a pass runs).
  template <class Spent>
  void Compact(BehaviourList& list, Spent spent);

  friend class PassService;
  void JoinService(FramePass pass, PassService& service);
  void LeaveService(FramePass pass, const PassService& service);
  // The engine's own work of `pass` (none for a service's pass).
  void RunOwnPass(FramePass pass);
  // Runs `work` of `pass`, logging what it throws.
  template <class Work>
  static void RunGuarded(FramePass pass, Work&& work);

  void RunFirstFramePass();
  // Calls `step` on every started, active and enabled behaviour of `list`.
  template <int hook, void (Behaviour::*step)()>
  void RunBehaviourPass(BehaviourList& list, const char* name);
  void RunRoutinePass();
  void RunInvocations();
  friend class SceneObject;
  void DestroyObject(SceneObject& object);
  // The destroy pass asks early for what an entry ahead will reach: its
  // slot in the object table, then in steps 0, 1, 2 its target and what
  // that leads to (an object's list of components and the components).
  static void PrefetchSlot(const std::vector<Object::TableSlot>& slots, const PendingDestroy& d);
  static void PrefetchTarget(const std::vector<Object::TableSlot>& slots, const PendingDestroy& d, int step);
  void DestroyComponent(Component& component);
  void Resume(RoutineSlot& slot);
  void Finish(RoutineSlot& slot);
  // A behaviour was destroyed: the list of all of them is compacted now and then.
  void Forget();

  const Clock& clock_;
  Scene scene_;
  std::vector<Pass> passes_;  // one per FramePass, in order
  int nextProbe_ = 1;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  RoutineId nextRoutine_ = 1;
  std::vector<Invocation> invocations_;
  std::vector<PendingDestroy> destroys_;
  BehaviourList behaviours_;  // every behaviour (Paused)
  BehaviourList starting_;    // not yet through FirstFrame
  BehaviourList frame_, afterFrame_, gui_;
  int passDepth_ = 0;              // behaviour passes running (a hook may pause the app)
  std::size_t forgotten_ = 0;      // behaviours destroyed since behaviours_ was compacted
  std::map<std::type_index, std::unique_ptr<EngineService>> services_;  // after passes_: leave first
};

}  // namespace engine
