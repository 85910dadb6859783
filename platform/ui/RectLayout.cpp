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

Vector2 RectLayout::Size() const {
  const Vector2 span = AnchorSpan(*this);
  return {span.x + sizeDelta.x, span.y + sizeDelta.y};
}

}  // namespace engine
