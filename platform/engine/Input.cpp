// Input state: the queued events of the source become this frame's state.
#include "platform/engine/Input.h"

#include <optional>

namespace engine {
namespace {

// Keys and pointer buttons share one table of codes, buttons after the keys.
using Code = int;
// Key codes are the enum's own small values, so starting buttons at 1000 keeps the two ranges
// apart: Escape is 0, while PointerButton::Right is 1001.
constexpr Code kFirstButton = 1000;
Code CodeOf(Key key) { return static_cast<Code>(key); }
Code CodeOf(PointerButton button) { return kFirstButton + static_cast<Code>(button); }

struct Event {
  enum Kind { Press, Release } kind;
  Code key;
};

struct InputState {
  // `held` carries over from one Sample to the next; `down` and `up` are rebuilt by each.
  std::set<Code> held, down, up;
  float wheel = 0;
  PointerPosition pointer;
  std::vector<Event> queued;
  std::vector<Code> releaseNext;  // taps release on the frame after the press
  float queuedWheel = 0;
  // Empty when no position was queued since the last Sample; `pointer` then keeps its value.
  std::optional<PointerPosition> queuedPointer;
};

InputState& State() {
  static InputState state;
  return state;
}

}  // namespace

bool Input::IsHeld(Key key) { return State().held.count(CodeOf(key)) > 0; }
bool Input::WentDown(Key key) { return State().down.count(CodeOf(key)) > 0; }
bool Input::WentUp(Key key) { return State().up.count(CodeOf(key)) > 0; }
bool Input::IsHeld(PointerButton button) { return State().held.count(CodeOf(button)) > 0; }
bool Input::WentDown(PointerButton button) { return State().down.count(CodeOf(button)) > 0; }
bool Input::WentUp(PointerButton button) { return State().up.count(CodeOf(button)) > 0; }
float Input::MouseWheel() { return State().wheel; }
PointerPosition Input::Pointer() { return State().pointer; }

void Input::QueuePress(Key key) { State().queued.push_back({Event::Press, CodeOf(key)}); }
void Input::QueueRelease(Key key) { State().queued.push_back({Event::Release, CodeOf(key)}); }

// The release waits in `releaseNext` rather than `queued`; in `queued` the same Sample would apply
// both, and the key would never read as held.
void Input::QueueTap(Key key) {
  QueuePress(key);
  State().releaseNext.push_back(CodeOf(key));
}

void Input::QueuePress(PointerButton button) { State().queued.push_back({Event::Press, CodeOf(button)}); }
void Input::QueueRelease(PointerButton button) { State().queued.push_back({Event::Release, CodeOf(button)}); }

void Input::QueueTap(PointerButton button) {
  QueuePress(button);
  State().releaseNext.push_back(CodeOf(button));
}

// Deltas add up until the next Sample, so scrolls of 1 and 0.5 give a wheel of 1.5.
void Input::QueueScroll(float delta) { State().queuedWheel += delta; }
void Input::QueuePointer(PointerPosition position) { State().queuedPointer = position; }

void Input::Sample() {
  InputState& s = State();
  s.down.clear();
  s.up.clear();
  std::vector<Code> releases;
  releases.swap(s.releaseNext);
  for (const Event& e : s.queued) {
    if (e.kind == Event::Press) {
      // Only a change of `held` counts: a repeated press of a held key is no new `down`, and
      // releasing a key that isn't held gives no `up`. A press and release queued together set
      // both, leaving the key not held.
      if (s.held.insert(e.key).second) s.down.insert(e.key);
    } else if (s.held.erase(e.key) > 0) {
      s.up.insert(e.key);
    }
  }
  // Must come before the tap releases are queued, or they would be dropped with the applied
  // events.
  s.queued.clear();
  // A tap queued this frame releases next frame; one queued last frame releases now.
  for (Code key : releases) s.queued.push_back({Event::Release, key});
  s.wheel = s.queuedWheel;
  s.queuedWheel = 0;
  if (s.queuedPointer) s.pointer = *s.queuedPointer;
  s.queuedPointer.reset();
}

// Also drops queued events and pending tap releases; held keys vanish without an `up`.
void Input::Reset() { State() = InputState{}; }

}  // namespace engine
