// Scroll views: drags with elastic over-stretch, wheel steps, inertia and
// the spring back, and the scroll bars.
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UiPointer.h"

namespace engine {
namespace {

// Gaps up to this size count as none, so that float rounding does not keep correcting content that
// rests at an edge.
constexpr float kSlack = 0.001f;

// How far an elastic view lets the content follow an over-stretch of `over`.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Keeps the sign of `over` and stays below the view's size however far the pull goes: 100 over
  // in a view of 200 gives about 43.
  return (1 - 1 / ((std::abs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped approach of `current` to `target` within about `smoothTime`.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // A smooth time of zero would otherwise divide by zero in the next step.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  if ((target - current > 0) == (result > target)) {  // no overshoot
    result = target;
    speed = 0;
  }
  return result;
}

// One axis of the offset: `preferHigh` tries the high edge first (vertical views).
float AxisOffset(float cmin, float cmax, float vmin, float vmax, float pivot, bool preferHigh) {
  // Content smaller than the view is treated as if it filled it, grown around the pivot, which
  // makes it rest at the pivot. Content 0 to 60 in a view 0 to 100 with pivot 0.5 becomes -20 to
  // 80, and the offset of 20 centres it at 20 to 80.
  const float extra = (vmax - vmin) - (cmax - cmin);
  if (extra > 0) {
    cmin -= extra * pivot;
    cmax += extra * (1 - pivot);
  }
  // A negative low offset or a positive high one is a gap between content and view edge, and the
  // value is the move that closes it. Content 10 to 210 in a view 0 to 100 has a low offset of
  // -10.
  const float lowOffset = vmin - cmin, highOffset = vmax - cmax;
  if (preferHigh) {
    if (highOffset > kSlack) return highOffset;
    if (lowOffset < -kSlack) return lowOffset;
    return 0;
  }
  if (lowOffset < -kSlack) return lowOffset;
  if (highOffset > kSlack) return highOffset;
  return 0;
}

}  // namespace

void Scrollbar::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Listeners hear real changes only, after clamping; setting 1.5 on a bar already at 1 is silent.
  if (v == value) return;
  value = v;
  onValueChanged.Invoke(value);
}

RectLayout* ScrollView::Viewport() const {
  if (RectLayout* v = viewport.Get()) return v;
  return Owner().Get<RectLayout>();
}

// Tells how far the content would have to move back if it were first moved by `delta`; nothing is
// moved here. An axis that does not scroll, or a missing rectangle, gives zero.
Vector2 ScrollView::Offset(Vector2 delta) const {
  const RectLayout* c = content.Get();
  const RectLayout* v = Viewport();
  if (!c || !v) return {};
  const RectLayout::Rect cr = c->CanvasRect(), vr = v->CanvasRect();
  Vector2 offset;
  if (horizontal) {
    offset.x = AxisOffset(cr.min.x + delta.x, cr.min.x + cr.size.x + delta.x, vr.min.x, vr.min.x + vr.size.x,
                          c->pivot.x, false);
  }
  if (vertical) {
    offset.y = AxisOffset(cr.min.y + delta.y, cr.min.y + cr.size.y + delta.y, vr.min.y, vr.min.y + vr.size.y,
                          c->pivot.y, true);
  }
  return offset;
}

void ScrollView::SetContentPosition(Vector2 position) {
  RectLayout* c = content.Get();
  if (!c) return;
  // A locked axis keeps its present place, so callers may pass a full position without checking
  // the flags.
  if (!horizontal) position.x = c->anchoredPosition.x;
  if (!vertical) position.y = c->anchoredPosition.y;
  c->anchoredPosition = position;
}

void ScrollView::DragBegan(const PointerEvent& event) {
  if (!IsLive() || !content) return;
  dragging_ = true;
  // Taking hold of the content stops any glide or spring still under way.
  velocity = {};
  pointerStart_ = event.position;
  contentStart_ = content->anchoredPosition;
}

void ScrollView::Dragged(const PointerEvent& event) {
  RectLayout* c = content.Get();
  if (!dragging_ || !c || !IsLive()) return;
  // Measured from the start of the drag, not added up frame by frame, so content held back at an
  // edge meets the pointer again when it returns.
  Vector2 position{contentStart_.x + event.position.x - pointerStart_.x,
                   contentStart_.y + event.position.y - pointerStart_.y};
  // Offset works from where the content is now, so it is given the proposed move and not the
  // position.
  const Vector2 offset = Offset({position.x - c->anchoredPosition.x, position.y - c->anchoredPosition.y});
  if (movementType != MovementType::Unrestricted) position = {position.x + offset.x, position.y + offset.y};
  if (movementType == MovementType::Elastic) {
    // Over the edge the content follows only part of the pointer's way.
    const RectLayout::Rect view = Viewport() ? Viewport()->CanvasRect() : RectLayout::Rect{};
    // The position has already been pulled back to the edge, and this lets part of the stretch out
    // again: 100 past the edge in a view of 200 shows as about 43.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.size.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.size.y);
  }
  SetContentPosition(position);
}

void ScrollView::DragEnded(const PointerEvent&) { dragging_ = false; }

void ScrollView::Scrolled(const PointerEvent& event) {
  RectLayout* c = content.Get();
  if (!c || !IsLive()) return;
  Vector2 position = c->anchoredPosition;
  const float step = event.scrollDelta * scrollSensitivity;
  // Vertical wins when both axes scroll; the wheel moves sideways only in a purely horizontal
  // view.
  if (vertical) {
    position.y -= step;
  } else if (horizontal) {
    position.x += step;
  }
  // Only clamped views are corrected at once. An elastic one may pass the edge here and is sprung
  // back by AfterFrame.
  if (movementType == MovementType::Clamped) {
    const Vector2 offset = Offset({position.x - c->anchoredPosition.x, position.y - c->anchoredPosition.y});
    position = {position.x + offset.x, position.y + offset.y};
  }
  SetContentPosition(position);
}

void ScrollView::Created() { Engine::Current().Service<UiPointerPass>(); }

void ScrollView::AfterFrame() {
  ListenToScrollbars();
  RectLayout* c = content.Get();
  const float dt = Time::FrameSeconds();
  // The drag speed below divides by dt, so a frame without time must stop here.
  if (!c || dt <= 0) return;
  Vector2 position = c->anchoredPosition;
  const Vector2 offset = Offset({});
  if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
    float* axes[2] = {&position.x, &position.y};
    float* speeds[2] = {&velocity.x, &velocity.y};
    const float offsets[2] = {offset.x, offset.y};
    for (int axis = 0; axis < 2; ++axis) {
      float& p = *axes[axis];
      float& v = *speeds[axis];
      if (movementType == MovementType::Elastic && offsets[axis] != 0) {
        // The spring starts with the glide's own speed, so content that flies over an edge slows
        // and returns without a jolt.
        p = SmoothDamp(p, p + offsets[axis], v, elasticity, dt);
        if (std::abs(v) < 1) v = 0;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second, whatever the frame rate:
        // at 0.25, half a second leaves half.
        v *= std::pow(decelerationRate, dt);
        // Decay alone would never reach zero; below one unit per second the glide ends.
        if (std::abs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // The glide may have crossed an edge in this step, so the new position is checked before it
      // is stored.
      const Vector2 clamp = Offset({position.x - c->anchoredPosition.x, position.y - c->anchoredPosition.y});
      position = {position.x + clamp.x, position.y + clamp.y};
    }
    SetContentPosition(position);
  }
  if (dragging_ && inertia) {
    const Vector2 now = c->anchoredPosition;
    const Vector2 moved{(now.x - previousPosition_.x) / dt, (now.y - previousPosition_.y) / dt};
    // Blends the measured speed in over several frames so that one uneven frame does not decide
    // the throw: at dt 0.02 a fifth is taken, from 0.1 on all of it.
    const float k = std::min(1.0f, dt * 10);
    velocity = {velocity.x + (moved.x - velocity.x) * k, velocity.y + (moved.y - velocity.y) * k};
  }
  // Noted in frames without a drag too, so that a new drag's first speed is measured from the last
  // frame's place.
  previousPosition_ = c->anchoredPosition;
  UpdateScrollbars();
}

Vector2 ScrollView::NormalizedPosition() const {
  const RectLayout* c = content.Get();
  const RectLayout* v = Viewport();
  if (!c || !v) return {};
  const RectLayout::Rect cr = c->CanvasRect(), vr = v->CanvasRect();
  auto axis = [](float cmin, float csize, float vmin, float vsize) {
    const float range = csize - vsize;
    // Zero when the low edges meet, one when the high edges do. Content 300 wide starting at -50
    // in a view 0 to 100 gives 50 / 200 = 0.25. Content no larger than the view gives 0.
    return range <= 0 ? 0.0f : std::clamp((vmin - cmin) / range, 0.0f, 1.0f);
  };
  return {axis(cr.min.x, cr.size.x, vr.min.x, vr.size.x), axis(cr.min.y, cr.size.y, vr.min.y, vr.size.y)};
}

void ScrollView::SetNormalizedPosition(Vector2 normalized) {
  RectLayout* c = content.Get();
  const RectLayout* v = Viewport();
  if (!c || !v) return;
  const RectLayout::Rect cr = c->CanvasRect(), vr = v->CanvasRect();
  const float rangeX = std::max(0.0f, cr.size.x - vr.size.x), rangeY = std::max(0.0f, cr.size.y - vr.size.y);
  // The inverse of NormalizedPosition: 0.25 of a range of 200 puts the low edge at -50. The
  // difference can be added to the anchored position because both move the rectangle one for one.
  const float dx = (vr.min.x - normalized.x * rangeX) - cr.min.x, dy = (vr.min.y - normalized.y * rangeY) - cr.min.y;
  SetContentPosition({c->anchoredPosition.x + dx, c->anchoredPosition.y + dy});
  velocity = {};
}

void ScrollView::UpdateScrollbars() {
  const RectLayout* c = content.Get();
  const RectLayout* v = Viewport();
  if (!c || !v) return;
  const Vector2 normalized = NormalizedPosition();
  const RectLayout::Rect cr = c->CanvasRect(), vr = v->CanvasRect();
  if (Scrollbar* bar = horizontalScrollbar.Get()) {
    bar->size = cr.size.x > 0 ? std::clamp(vr.size.x / cr.size.x, 0.0f, 1.0f) : 1.0f;
    // Written directly and not through SetValue, which would call the listener below and make the
    // view move its content and drop its velocity every frame.
    bar->value = normalized.x;
  }
  if (Scrollbar* bar = verticalScrollbar.Get()) {
    bar->size = cr.size.y > 0 ? std::clamp(vr.size.y / cr.size.y, 0.0f, 1.0f) : 1.0f;
    bar->value = normalized.y;
  }
}

void ScrollView::ListenToScrollbars() {
  const Ref<ScrollView> self = this;
  // Runs every frame, so the bar last heard is remembered; otherwise each frame would add another
  // listener.
  if (!(heardHorizontal_ == horizontalScrollbar) && horizontalScrollbar) {
    heardHorizontal_ = horizontalScrollbar;
    horizontalScrollbar->onValueChanged.Add([self](float value) {
      // The listener belongs to the bar and may outlive the view, hence the weak reference. The
      // other axis is passed back as it stands.
      if (ScrollView* view = self.Get()) view->SetNormalizedPosition({value, view->NormalizedPosition().y});
    });
  }
  if (!(heardVertical_ == verticalScrollbar) && verticalScrollbar) {
    heardVertical_ = verticalScrollbar;
    verticalScrollbar->onValueChanged.Add([self](float value) {
      if (ScrollView* view = self.Get()) view->SetNormalizedPosition({view->NormalizedPosition().x, value});
    });
  }
}

}  // namespace engine
