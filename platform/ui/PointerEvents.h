// Pointer events of the canvas UI, and the interfaces that receive them.
// The UI pointer pass (UiPointerPass, UiPointer.h) runs before the per-frame
// step: it finds the topmost UI node under the pointer (the last in tree order whose
// rectangle holds it, among live graphics) and sends each event to the
// nearest object at or above that node that has a receiver of its kind,
// to every receiver on that object:
//   enter / exit — the pointer came onto / left a node (the node and its parents)
//   press        — the left button went down over it
//   release      — the button went up: to the object that took the press
//   click        — released over the object that took the press
//   select / deselect — a press selects the nearest selectable (one at a time)
//   drag begin / drag / drag end — once the pointer moved past kDragThreshold
//                  pixels with the button held, to the nearest drag receiver
//   scroll       — the wheel turned over it
// Canvas units are screen pixels, origin bottom-left; rectangles are tested
// as laid out (rotation and scale of UI nodes are not applied).
#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"

namespace engine {

class SceneObject;

constexpr float kDragThreshold = 10.0f;

// The base of every receiver below: making one while an engine runs makes
// that run's UiPointerPass, which then runs every frame.
class UiPointerReceiver {
 protected:
  UiPointerReceiver();
  ~UiPointerReceiver() = default;
  UiPointerReceiver(const UiPointerReceiver&) = default;
  UiPointerReceiver& operator=(const UiPointerReceiver&) = default;
};

struct PointerEvent {
  Vector2 position;       // now
  Vector2 pressPosition;  // where the press began
  Vector2 delta;          // movement since the last frame
  float scrollDelta = 0;  // wheel of this frame
  bool dragging = false;
  Ref<SceneObject> pressed;  // the object that took the press
};

class PointerEnterReceiver : public UiPointerReceiver {
 public:
  virtual ~PointerEnterReceiver() = default;
  virtual void PointerEntered(const PointerEvent& event) = 0;
};
class PointerExitReceiver : public UiPointerReceiver {
 public:
  virtual ~PointerExitReceiver() = default;
  virtual void PointerExited(const PointerEvent& event) = 0;
};
class PointerPressReceiver : public UiPointerReceiver {
 public:
  virtual ~PointerPressReceiver() = default;
  virtual void PointerPressed(const PointerEvent& event) = 0;
};
class PointerReleaseReceiver : public UiPointerReceiver {
 public:
  virtual ~PointerReleaseReceiver() = default;
  virtual void PointerReleased(const PointerEvent& event) = 0;
};
class PointerClickReceiver : public UiPointerReceiver {
 public:
  virtual ~PointerClickReceiver() = default;
  virtual void PointerClicked(const PointerEvent& event) = 0;
};
class SelectReceiver : public UiPointerReceiver {
 public:
  virtual ~SelectReceiver() = default;
  virtual void Selected() = 0;
  virtual void Deselected() = 0;
};
class DragReceiver : public UiPointerReceiver {
 public:
  virtual ~DragReceiver() = default;
  virtual void DragBegan(const PointerEvent& event) = 0;
  virtual void Dragged(const PointerEvent& event) = 0;
  virtual void DragEnded(const PointerEvent& event) = 0;
};
class ScrollReceiver : public UiPointerReceiver {
 public:
  virtual ~ScrollReceiver() = default;
  virtual void Scrolled(const PointerEvent& event) = 0;
};

}  // namespace engine
