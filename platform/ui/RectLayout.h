// RectLayout: the rectangle layout of a UI node. Its anchors are fractions
// of the parent's rectangle; when they coincide (the default, the parent's
// centre) the node's size is its size delta, otherwise the size delta is
// added to the span of the parent's size between the anchors.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Values.h"

namespace engine {

class RectLayout : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  // fraction of the parent's rectangle
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;       // offset from the anchors, in canvas units
  Vector2 sizeDelta;              // size beyond the anchors' span

  // The rectangle's size: the size delta plus the anchors' span of the
  // parent's size (a parent without a layout gives no span).
  Vector2 Size() const;
};

}  // namespace engine
