// The engine run: the frame's passes, the routine scheduler, delayed
// invocations and end-of-frame destruction.
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>
#include <unordered_map>

#include "platform/engine/Component.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Hooks.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

}  // namespace

struct Engine::Probe {
  int id;
  std::function<void()> work;
};

struct Engine::Pass {
  PassService* service = nullptr;
  std::vector<Probe> probes;
};

namespace {

std::size_t IndexOf(FramePass pass) { return static_cast<std::size_t>(pass); }

}  // namespace

PassService::PassService(Engine& engine, FramePass pass) : engine_(engine), pass_(pass) {
  engine_.JoinService(pass_, *this);
}

PassService::~PassService() { engine_.LeaveService(pass_, *this); }

struct Engine::RoutineSlot {
  RoutineId id = 0;
  Ref<Behaviour> owner;
  Routine::Handle handle;
  bool running = false;
  bool stopped = false;
};

struct Engine::Invocation {
  Ref<Behaviour> owner;
  std::string method;
  double due = 0;
};

struct Engine::PendingDestroy {
  Ref<SceneObject> object;
  Ref<Component> component;
  double due = 0;
};

Engine::Engine(const Clock& clock) : clock_(clock) {
  assert(!g_current && "only one engine runs at a time");
  g_current = this;
  SetMainThread();
  Time::Start(&clock_);
  Input::Reset();
  passes_.resize(kFramePassCount);
}

Engine::~Engine() {
  scene_.Clear();
  for (auto& slot : routines_) {
    if (slot->handle) slot->handle.destroy();
  }
  routines_.clear();
  services_.clear();
  Time::Stop();
  g_current = nullptr;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::RunFrame() {
  for (std::size_t i = 0; i < kFramePassCount; ++i) {
    const auto pass = static_cast<FramePass>(i);
    RunOwnPass(pass);
    if (PassService* service = passes_[i].service) RunGuarded(pass, [service] { service->RunPass(); });
    if (passes_[i].probes.empty()) continue;
    const std::vector<Probe> probes = passes_[i].probes;  // a probe may join or leave meanwhile
    for (const Probe& probe : probes) RunGuarded(pass, probe.work);
  }
}

void Engine::RunOwnPass(FramePass pass) {
  switch (pass) {
    case FramePass::Time:
      Time::BeginFrame();
      Input::Sample();
      break;
    case FramePass::FirstFrame: RunFirstFramePass(); break;
    case FramePass::Frame: RunBehaviourPass<Behaviour::kFrame, &Behaviour::Frame>(frame_, "Frame"); break;
    case FramePass::Routines: RunRoutinePass(); break;
    case FramePass::AfterFrame:
      RunBehaviourPass<Behaviour::kAfterFrame, &Behaviour::AfterFrame>(afterFrame_, "AfterFrame");
      break;
    case FramePass::Gui: RunBehaviourPass<Behaviour::kDrawGui, &Behaviour::DrawGui>(gui_, "DrawGui"); break;
    case FramePass::Destroy: RunDestroyNow(); break;
    default: break;  // a service's pass
  }
}

template <class Work>
void Engine::RunGuarded(FramePass pass, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    LogException(e, "pass \"" + std::string(FramePassName(pass)) + "\"");
  }
}

void Engine::JoinService(FramePass pass, PassService& service) {
  PassService*& holder = passes_[IndexOf(pass)].service;
  if (holder) throw StateError(ErrorText("ENGINE", FramePassName(pass), "the pass already has its service"));
  holder = &service;
}

void Engine::LeaveService(FramePass pass, const PassService& service) {
  PassService*& holder = passes_[IndexOf(pass)].service;
  if (holder == &service) holder = nullptr;
}

int Engine::JoinPass(FramePass pass, std::function<void()> work) {
  passes_[IndexOf(pass)].probes.push_back({nextProbe_, std::move(work)});
  return nextProbe_++;
}

void Engine::LeavePass(int id) {
  for (Pass& p : passes_) {
    std::erase_if(p.probes, [id](const Probe& probe) { return probe.id == id; });
  }
}

void Engine::Register(Behaviour& behaviour) {
  // The hook record of each behaviour class, made on its first registration.
  static std::unordered_map<std::type_index, Behaviour::ClassHooks> records;
  static const std::type_info* lastType = nullptr;  // most are made in runs of one class
  static Behaviour::ClassHooks* lastRecord = nullptr;
  const std::type_info& type = typeid(behaviour);
  if (!lastType || *lastType != type) {
    lastRecord = &records[std::type_index(type)];
    lastType = &type;
  }
  behaviour.classHooks_ = lastRecord;
  const BehaviourList::Entry entry{&behaviour, &behaviour};
  behaviours_.entries.push_back(entry);
  starting_.entries.push_back(entry);
  if (behaviour.Defines(Behaviour::kFrame)) frame_.entries.push_back(entry);
  if (behaviour.Defines(Behaviour::kAfterFrame)) afterFrame_.entries.push_back(entry);
  if (behaviour.Defines(Behaviour::kDrawGui)) gui_.entries.push_back(entry);
}

namespace {

constexpr std::size_t kAhead = 32;  // entries to prefetch ahead in a pass
constexpr auto kNeverSpent = [](const Behaviour&) { return false; };

}  // namespace

void Engine::Forget() {
  if (++forgotten_ * 2 <= behaviours_.entries.size()) return;
  behaviours_.stale = true;
  Compact(behaviours_, kNeverSpent);
}

template <class Spent>
void Engine::Compact(BehaviourList& list, Spent spent) {
  if (passDepth_ > 0) return;
  const std::vector<Object::TableSlot>& slots = Object::Slots();
  std::erase_if(list.entries, [&](const BehaviourList::Entry& e) {
    const auto* b = static_cast<Behaviour*>(Object::LookupIn(slots, e.ref.Id()));
    return !b || spent(*b);
  });
  list.checkedAt = Behaviour::freed_;
  list.stale = false;
  if (&list == &behaviours_) forgotten_ = 0;
}

template <class Spent, class Visit>
void Engine::RunOver(BehaviourList& list, const char* hook, Spent spent, Visit visit) {
  const std::vector<Object::TableSlot>& slots = Object::Slots();
  ++passDepth_;
  const std::size_t count = list.entries.size();
  std::size_t i = 0;
  Behaviour* current = nullptr;
  while (i < count) {
    try {  // one handler for the whole loop: nothing to set up per behaviour
      for (; i < count; ++i) {
        const std::uint64_t freed = Behaviour::freed_;
        // Behaviours lie apart in memory: ask for one a few entries ahead early.
        if (i + kAhead < count) {
          const auto* ahead = reinterpret_cast<const char*>(list.entries[i + kAhead].behaviour);
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + sizeof(Behaviour) - 1);  // it may straddle two cache lines
        }
        const BehaviourList::Entry& e = list.entries[i];
        current = list.checkedAt == freed ? e.behaviour
                                          : static_cast<Behaviour*>(Object::LookupIn(slots, e.ref.Id()));
        // After a visit `current` may be gone (a hook freed a behaviour), or spent.
        if (!current || visit(*current) || Behaviour::freed_ != freed) list.stale = true;
      }
    } catch (...) {
      detail::LogHookException(*current, hook);
      list.stale = true;
      ++i;
    }
  }
  --passDepth_;
  if (list.stale || list.checkedAt != Behaviour::freed_) Compact(list, spent);
}

void Engine::SetPaused(bool paused) {
  RunOver(behaviours_, "Paused", kNeverSpent, [paused](Behaviour& b) {
    if (b.created_ && !b.destroyed_ && b.Defines(Behaviour::kPaused)) b.Paused(paused);
    return false;
  });
}

// ---- behaviour passes -------------------------------------------------------

void Engine::RunFirstFramePass() {
  RunOver(starting_, "FirstFrame", [](const Behaviour& b) { return b.started_; }, [](Behaviour& b) {
    if (b.started_) return true;
    if (!b.Live()) return false;
    b.started_ = true;
    if (b.Defines(Behaviour::kFirstFrame)) b.FirstFrame();
    return true;
  });
}

template <int hook, void (Behaviour::*step)()>
void Engine::RunBehaviourPass(BehaviourList& list, const char* name) {
  // An entry whose class turns out to lack the hook has it called once
  // more at most (it does nothing): the pass that learns it drops the entry.
  constexpr auto bit = static_cast<Behaviour::Hook>(hook);
  RunOver(list, name, [](const Behaviour& b) { return !b.Defines(bit); }, [](Behaviour& b) {
    assert(b.ownerActive_ == b.Owner().IsActiveInTree());
    if (!b.started_ || !b.Live()) return false;
    const std::uint64_t reached = Behaviour::defaultsReached_;
    (b.*step)();
    return Behaviour::defaultsReached_ != reached;
  });
}

// ---- routines ---------------------------------------------------------------

RoutineId Engine::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine) return 0;
  if (!owner.Owner().IsActiveInTree() || owner.destroyed_) {
    LogError(ErrorText("ENGINE", SceneObject::Describe(&owner.Owner()),
                       "a routine cannot start on " + owner.TypeName() + ": its object is inactive"));
    return 0;
  }
  auto slot = std::make_unique<RoutineSlot>();
  slot->id = nextRoutine_++;
  slot->owner = &owner;
  slot->handle = routine.Take();
  ++owner.routines_;
  RoutineSlot& ref = *slot;
  routines_.push_back(std::move(slot));
  const RoutineId id = ref.id;
  Resume(ref);
  return id;
}

void Engine::Resume(RoutineSlot& slot) {
  slot.running = true;
  slot.handle.promise().ready = nullptr;
  slot.handle.resume();
  slot.running = false;
  if (auto error = slot.handle.promise().error) {
    slot.handle.promise().error = nullptr;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Behaviour* owner = slot.owner.Get();
      LogException(e, owner ? "a routine of " + owner->TypeName() + " on " +
                                  SceneObject::Describe(&owner->Owner())
                            : std::string("a routine"));
    } catch (...) {
      LogMessage(LogType::Exception, "unknown exception (in a routine)");
    }
  }
  if (slot.stopped || slot.handle.done()) Finish(slot);
}

void Engine::Finish(RoutineSlot& slot) {
  if (slot.handle && !slot.stopped) {
    if (Behaviour* owner = slot.owner.Get()) --owner->routines_;
  }
  if (slot.running) {
    slot.stopped = true;  // destroyed once it suspends
    return;
  }
  if (slot.handle) {
    Routine::Handle handle = std::exchange(slot.handle, {});
    handle.destroy();  // releases the routine's locals
  }
}

void Engine::StopRoutine(RoutineId id) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i]->id == id && routines_[i]->handle) Finish(*routines_[i]);
  }
}

void Engine::StopAllRoutines(const Behaviour& owner) {
  // A stopped slot that still holds its routine is running it: Finish would
  // leave it as it is, so the scan ends once none of the owner's is left.
  for (std::size_t i = 0; i < routines_.size() && owner.routines_ != 0; ++i) {
    RoutineSlot& slot = *routines_[i];
    if (slot.handle && !slot.stopped && slot.owner.Id() == owner.Id()) Finish(slot);
  }
}

bool Engine::IsRoutineRunning(RoutineId id) const {
  for (const auto& slot : routines_) {
    if (slot->id == id) return slot->handle && !slot->stopped;
  }
  return false;
}

std::size_t Engine::RoutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& s) {
    return s->handle && !s->stopped;
  }));
}

void Engine::RunRoutinePass() {
  const std::size_t count = routines_.size();  // routines started now wait for the next frame
  for (std::size_t i = 0; i < count; ++i) {
    RoutineSlot& slot = *routines_[i];
    if (!slot.handle || slot.stopped) continue;
    if (!slot.owner) {
      Finish(slot);
      continue;
    }
    const auto& ready = slot.handle.promise().ready;
    if (!ready || ready()) Resume(slot);
  }
  std::erase_if(routines_, [](const auto& s) { return !s->handle && !s->running; });
  RunInvocations();
}

// ---- delayed invocation -----------------------------------------------------

void Engine::CallLater(Behaviour& owner, std::string method, float delaySeconds) {
  invocations_.push_back({&owner, std::move(method), Time::GameNow() + delaySeconds});
  ++owner.callsLater_;
}

void Engine::CancelCallsLater(Behaviour& owner) {
  if (owner.callsLater_ == 0) return;
  std::erase_if(invocations_, [&owner](const Invocation& i) { return i.owner.Id() == owner.Id(); });
  owner.callsLater_ = 0;
}

bool Engine::HasCallsLater(const Behaviour& owner) const { return owner.callsLater_ != 0; }

void Engine::RunInvocations() {
  const double now = Time::GameNow();
  std::vector<Invocation> due;
  std::erase_if(invocations_, [&](Invocation& i) {
    Behaviour* owner = i.owner.Get();
    if (!owner) return true;
    if (i.due > now) return false;
    --owner->callsLater_;
    due.push_back(std::move(i));
    return true;
  });
  for (const Invocation& call : due) {
    Behaviour* b = call.owner.Get();
    if (!b) continue;
    const ReceiverTable::Handler* handler = b->Receivers().Find(call.method);
    if (!handler) {
      LogError(ErrorText("ENGINE", SceneObject::Describe(&b->Owner()),
                         "delayed call \"" + call.method + "\": " + b->TypeName() + " has no method of that name"));
      continue;
    }
    detail::CallHook(*b, call.method.c_str(), [&] { (*handler)(*b, std::string()); });
  }
}

// ---- destruction ------------------------------------------------------------

void Engine::DestroyLater(SceneObject& object, float delaySeconds) {
  destroys_.push_back({&object, nullptr, Time::GameNow() + std::max(0.0f, delaySeconds)});
}

void Engine::DestroyLater(Component& component, float delaySeconds) {
  destroys_.push_back({nullptr, &component, Time::GameNow() + std::max(0.0f, delaySeconds)});
}

namespace {

constexpr std::size_t kDestroyAhead = 4;  // entries between the prefetch steps of the destroy pass
// Rounds of the destroy pass in one frame: Destroyed hooks that destroy more
// (a chain, or a hook that destroys anew each time) end here; what is still
// due waits for the next frame, and the first time this happens it is logged.
constexpr int kDestroyRounds = 16;

}  // namespace

void Engine::PrefetchSlot(const std::vector<Object::TableSlot>& slots, const PendingDestroy& d) {
  const ObjectId id = d.object.Id() != 0 ? d.object.Id() : d.component.Id();
  const std::uint64_t slot = (id & 0xffffffffu) - 1u;
  if (slot < slots.size()) __builtin_prefetch(&slots[slot]);
}

void Engine::PrefetchTarget(const std::vector<Object::TableSlot>& slots, const PendingDestroy& d, int step) {
  // An object's list of components lies further in than its first line.
  const auto ask = [step](const SceneObject& o, int first) {
    if (step == first) {
      __builtin_prefetch(&o);
      __builtin_prefetch(&o.components_);
    } else if (step == first + 1 && !o.components_.empty()) {
      __builtin_prefetch(o.components_.data());
    } else if (step == first + 2) {
      for (std::size_t i = 0; i < o.components_.size() && i < 4; ++i) __builtin_prefetch(o.components_[i].get());
    }
  };
  if (d.object.Id() != 0) {
    if (const auto* o = static_cast<SceneObject*>(Object::LookupIn(slots, d.object.Id()))) ask(*o, 0);
    return;
  }
  const auto* c = static_cast<Component*>(Object::LookupIn(slots, d.component.Id()));
  if (!c) return;
  if (step == 0) {
    __builtin_prefetch(c);
  } else if (c->owner_) {
    ask(*c->owner_, 1);  // its object, whose list the component leaves
  }
}

void Engine::RunDestroyNow() {
  // Destroyed hooks may destroy more; those due now go in the same pass.
  for (int round = 0; round < kDestroyRounds; ++round) {
    const double now = Time::GameNow();
    // The whole list is taken as it is (no copy of what is due); what is not
    // due yet goes back, in order, before any hook runs. Entries whose
    // targets are gone are dropped (those due are found gone when reached).
    std::vector<PendingDestroy> batch;
    batch.swap(destroys_);
    std::size_t due = 0;
    for (PendingDestroy& d : batch) {
      if (d.due <= now) {
        ++due;
        continue;
      }
      if (d.object || d.component) destroys_.push_back(d);
      d = {};
    }
    if (due == 0) {
      if (destroys_.empty()) destroys_.swap(batch);  // keeps the list's room
      return;
    }
    const std::vector<Object::TableSlot>& slots = Object::Slots();
    for (std::size_t i = 0; i < batch.size(); ++i) {
      // What the entries ahead will reach lies apart in memory: ask for it
      // early, the farthest entry's slot, nearer ones' targets and then
      // what those lead to (each step reads what the one before fetched).
      if (i + 4 * kDestroyAhead < batch.size()) PrefetchSlot(slots, batch[i + 4 * kDestroyAhead]);
      for (int step = 0; step < 3; ++step) {
        const std::size_t ahead = i + kDestroyAhead * static_cast<std::size_t>(3 - step);
        if (ahead < batch.size()) PrefetchTarget(slots, batch[ahead], step);
      }
      const PendingDestroy& d = batch[i];
      if (SceneObject* o = d.object.Get()) DestroyObject(*o);
      if (Component* c = d.component.Get()) DestroyComponent(*c);
    }
    if (destroys_.empty()) {
      batch.clear();
      destroys_.swap(batch);
    }
  }
  const double now = Time::GameNow();
  if (std::any_of(destroys_.begin(), destroys_.end(), [&](const PendingDestroy& d) { return d.due <= now; })) {
    [[maybe_unused]] static const bool warned =
        (LogWarning("ENGINE: Destroyed hooks went on destroying for " + std::to_string(kDestroyRounds) +
                    " rounds in one frame; the rest is destroyed in the next frame"),
         true);
  }
}

void Engine::DestroyComponent(Component& component) {
  if (component.destroyed_) return;
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    Forget();
    StopAllRoutines(*b);
    CancelCallsLater(*b);
    if (b->enabledHookRan_) {
      b->enabledHookRan_ = false;
      detail::CallHook(*b, "Disabled", [b] { b->Disabled(); });
    }
  }
  component.destroyed_ = true;
  if (component.created_) detail::CallHook(component, "Destroyed", [&] { component.Destroyed(); });
  component.Owner().RemoveDestroyedComponents();
}

void Engine::DestroyObject(SceneObject& object) {
  if (object.destroyPending_) return;
  if (object.IsActiveInTree()) object.Sleep();
  object.destroyPending_ = true;
  // Destroyed hooks, this object first, then its children.
  std::vector<Ref<Component>> doomed;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    o.destroyPending_ = true;
    o.SetActivity(false);
    for (const auto& c : o.components_) doomed.emplace_back(c.get());
    for (const auto& child : o.transform_.children_.Items()) collect(*child);
  };
  collect(object);
  for (const Ref<Component>& ref : doomed) {
    Component* c = ref.Get();
    if (!c || c->destroyed_) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      Forget();
      StopAllRoutines(*b);
      CancelCallsLater(*b);
    }
    c->destroyed_ = true;
    if (c->created_) detail::CallHook(*c, "Destroyed", [c] { c->Destroyed(); });
  }
  ObjectList& siblings = object.transform_.parent_ ? object.transform_.parent_->transform_.children_
                                                   : scene_.roots_;
  siblings.Drop(object);
}

}  // namespace engine
