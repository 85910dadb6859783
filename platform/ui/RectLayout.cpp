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
  // Size asks its own parent in turn, so this climbs until an ancestor has no layout directly
  // above it.
  const Vector2 size = parentLayout->Size();
  return {size.x * (layout.anchorMax.x - layout.anchorMin.x),
          size.y * (layout.anchorMax.y - layout.anchorMin.y)};
}

// The rectangle of `layout` inside its parent's rectangle (none: a node
// placed from the canvas origin with no anchor span).
RectLayout::Rect Place(const RectLayout& layout, const RectLayout::Rect* parent) {
  const Vector2 span = parent ? Vector2{parent->size.x * (layout.anchorMax.x - layout.anchorMin.x),
                                        parent->size.y * (layout.anchorMax.y - layout.anchorMin.y)}
                              : Vector2{};
  // With a parent 200 wide, anchors 0 and 1 and a size delta of -20, the width is 180.
  const Vector2 size{span.x + layout.sizeDelta.x, span.y + layout.sizeDelta.y};
  const RectLayout::Rect outer = parent ? *parent : RectLayout::Rect{};
  const Vector2 low{outer.min.x + outer.size.x * layout.anchorMin.x, outer.min.y + outer.size.y * layout.anchorMin.y};
  const Vector2 high{outer.min.x + outer.size.x * layout.anchorMax.x, outer.min.y + outer.size.y * layout.anchorMax.y};
  // The point where the pivot lands: the pivot's fraction of the way between the anchors, then the
  // anchored offset. In the example above, pivot 0.5 and no offset give 100, so the left edge is
  // 100 - 90 = 10.
  const Vector2 placed{low.x + (high.x - low.x) * layout.pivot.x + layout.anchoredPosition.x,
                       low.y + (high.y - low.y) * layout.pivot.y + layout.anchoredPosition.y};
  return {{placed.x - size.x * layout.pivot.x, placed.y - size.y * layout.pivot.y}, size};
}

}  // namespace

void RectLayout::SetLocalPosition(Vector3 position) {
  anchoredPosition = {position.x, position.y};
  depth = position.z;
}

// Works out the whole chain of ancestors at each call and keeps nothing, so it sees changes made a
// moment ago.
RectLayout::Rect RectLayout::CanvasRect() const {
  const Transform* parent = Owner().GetTransform().Parent();
  const RectLayout* parentLayout = parent ? parent->Owner().Get<RectLayout>() : nullptr;
  if (!parentLayout) return Place(*this, nullptr);
  const Rect outer = parentLayout->CanvasRect();
  return Place(*this, &outer);
}

const RectLayout::Rect& RectLayout::CanvasRectOnce(std::uint64_t serial) const {
  // onceSerial_ starts at 0, so callers need serials other than 0; with 0 a fresh layout would
  // return its unset rectangle. Ancestors are kept under the same serial, so siblings share their
  // parent's result.
  if (onceSerial_ == serial) return onceRect_;
  const RectLayout* parentLayout = ParentLayout();
  onceRect_ = parentLayout ? Place(*this, &parentLayout->CanvasRectOnce(serial)) : Place(*this, nullptr);
  onceSerial_ = serial;
  return onceRect_;
}

const RectLayout* RectLayout::ParentLayout() const {
  const Transform* parent = Owner().GetTransform().Parent();
  if (!parent) return nullptr;
  SceneObject& parentObject = parent->Owner();
  if (parentSeen_.Id() == parentObject.Id()) {
    // The first layout of an object stays first until it is destroyed.
    const RectLayout* seen = parentLayoutSeen_.Get();
    // Only a layout that was found is reused. A parent without one is searched at every call, so a
    // layout added later is noticed.
    if (seen && !seen->IsDestroyed()) return seen;
  }
  RectLayout* found = parentObject.Get<RectLayout>();
  parentSeen_ = &parentObject;
  parentLayoutSeen_ = found;
  return found;
}

Vector2 RectLayout::Size() const {
  const Vector2 span = AnchorSpan(*this);
  return {span.x + sizeDelta.x, span.y + sizeDelta.y};
}

}  // namespace engine
