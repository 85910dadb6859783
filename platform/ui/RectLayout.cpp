// The rectangle's size from its anchors and the parent's rectangle.
#include "platform/ui/RectLayout.h"

#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// The span of the parent's size between the anchors.
Vector2 AnchorSpan(const RectLayout& layout) {
  const Transform* parent = layout.Owner().GetTransform().Parent();
  const RectLayout* parentLayout = parent ? parent->Owner().Get<RectLayout>() : nullptr;
  if (!parentLayout) return {};
  const Vector2 size = parentLayout->Size();
  return {size.x * (layout.anchorMax.x - layout.anchorMin.x),
          size.y * (layout.anchorMax.y - layout.anchorMin.y)};
}

}  // namespace

void RectLayout::SetLocalPosition(Vector3 position) {
  anchoredPosition = {position.x, position.y};
  depth = position.z;
}

RectLayout::Rect RectLayout::CanvasRect() const {
  const Transform* parent = Owner().GetTransform().Parent();
  const RectLayout* parentLayout = parent ? parent->Owner().Get<RectLayout>() : nullptr;
  const Rect outer = parentLayout ? parentLayout->CanvasRect() : Rect{};
  const Vector2 low{outer.min.x + outer.size.x * anchorMin.x, outer.min.y + outer.size.y * anchorMin.y};
  const Vector2 high{outer.min.x + outer.size.x * anchorMax.x, outer.min.y + outer.size.y * anchorMax.y};
  const Vector2 size = Size();
  const Vector2 placed{low.x + (high.x - low.x) * pivot.x + anchoredPosition.x,
                       low.y + (high.y - low.y) * pivot.y + anchoredPosition.y};
  return {{placed.x - size.x * pivot.x, placed.y - size.y * pivot.y}, size};
}

Vector2 RectLayout::Size() const {
  const Vector2 span = AnchorSpan(*this);
  return {span.x + sizeDelta.x, span.y + sizeDelta.y};
}

}  // namespace engine
