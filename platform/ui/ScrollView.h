// ScrollView: moves its content rectangle inside its viewport by drags and
// the wheel. Movement types: unrestricted, elastic (the content springs back
// within the viewport after a drag, taking `elasticity` seconds) and clamped
// (it never leaves it). With inertia the content keeps its drag velocity
// after release, slowing by `decelerationRate` per second. The scroll bars,
// when set, show the normalized position (0 at the bottom or left end) and
// the visible fraction, and move the content when their value is set.
// The movement runs after the per-frame step (AfterFrame).
#pragma once

#include "platform/engine/Callback.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Selectable.h"

namespace engine {

// Scrollbar: a value 0..1 and the handle's size 0..1; SetValue tells its
// listeners.
class Scrollbar : public Selectable {
 public:
  float value = 0;
  float size = 1;
  Callback<float> onValueChanged{"a Scrollbar's value listener"};

  void SetValue(float v);
};

class ScrollView : public Behaviour, public DragReceiver, public ScrollReceiver {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectLayout> content;
  Ref<RectLayout> viewport;  // unset: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  Vector2 velocity;

  bool IsDragging() const { return dragging_; }
  // The content's position across its scroll range, 0..1 per axis.
  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);

  void DragBegan(const PointerEvent& event) override;
  void Dragged(const PointerEvent& event) override;
  void DragEnded(const PointerEvent& event) override;
  void Scrolled(const PointerEvent& event) override;

 protected:
  void Created() override;
  void AfterFrame() override;

 private:
  RectLayout* Viewport() const;
  // How far the content must move to lie within the viewport, with `delta` added.
  Vector2 Offset(Vector2 delta) const;
  void SetContentPosition(Vector2 position);
  void UpdateScrollbars();
  void ListenToScrollbars();

  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 previousPosition_;
  Ref<Scrollbar> heardHorizontal_;
  Ref<Scrollbar> heardVertical_;
};

}  // namespace engine
