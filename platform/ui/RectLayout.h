// RectLayout: the rectangle layout of a UI node. Its anchors are fractions
// of the parent's rectangle; when they coincide (the default, the parent's
// centre) the node's size is its size delta, otherwise the size delta is
// added to the span of the parent's size between the anchors. The pivot is
// the point of the rectangle (fractions of its size) that the anchored
// position places; the depth is the z of its local position.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"

namespace engine {

class UiPointerList;

class RectLayout : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  // fraction of the parent's rectangle
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;       // offset from the anchors, in canvas units
  Vector2 sizeDelta;              // size beyond the anchors' span
  Vector2 pivot{0.5f, 0.5f};      // fraction of its own size
  float depth = 0;                // z of the local position

  // The local position: (anchoredPosition.x, anchoredPosition.y, depth).
  Vector3 LocalPosition() const { return {anchoredPosition.x, anchoredPosition.y, depth}; }
  void SetLocalPosition(Vector3 position);

  // The rectangle's size: the size delta plus the anchors' span of the
  // parent's size (a parent without a layout gives no span).
  Vector2 Size() const;
  // The rectangle in canvas units: its lower-left corner and its size. A
  // node whose parent has no layout is placed from the canvas origin.
  struct Rect {
    Vector2 min;
    Vector2 size;
    bool Contains(Vector2 point) const {
      return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
  };
  Rect CanvasRect() const;

 private:
  friend class UiPointerList;
  // CanvasRect, computed once for each `serial` (the UI pointer pass asks
  // for every rectangle with one serial while nothing can move them).
  const Rect& CanvasRectOnce(std::uint64_t serial) const;
  // The parent's layout, looked up again only when the parent or its layout changed.
  const RectLayout* ParentLayout() const;

  mutable std::uint64_t onceSerial_ = 0;
  mutable Rect onceRect_;
  mutable Ref<SceneObject> parentSeen_;
  mutable Ref<RectLayout> parentLayoutSeen_;
};

}  // namespace engine
