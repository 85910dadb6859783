// Input: keys, the mouse wheel, the pointer and its buttons. The player or a
// test queues events on the input source; the engine samples them at the
// start of each frame, so "went down this frame" holds for exactly one frame.
#pragma once

#include <set>
#include <vector>

namespace engine {

enum class Key { Escape, LeftArrow, RightArrow, UpArrow, DownArrow, Q, Space, Return };

enum class PointerButton { Left, Right, Middle };

struct PointerPosition {
  float x = 0;
  float y = 0;
};

class Input {
 public:
  static bool IsHeld(Key key);      // held
  static bool WentDown(Key key);  // pressed in this frame
  static bool WentUp(Key key);    // released in this frame
  static bool IsHeld(PointerButton button);
  static bool WentDown(PointerButton button);
  static bool WentUp(PointerButton button);
  static float MouseWheel();        // wheel axis of this frame
  static PointerPosition Pointer();

  // Input source: queue events for the next frame.
  static void QueuePress(Key key);
  static void QueueRelease(Key key);
  static void QueueTap(Key key);  // press this frame, release the next
  static void QueuePress(PointerButton button);
  static void QueueRelease(PointerButton button);
  static void QueueTap(PointerButton button);
  static void QueueScroll(float delta);
  static void QueuePointer(PointerPosition position);

  // Engine side.
  static void Sample();
  static void Reset();
};

}  // namespace engine
