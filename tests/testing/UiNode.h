// UiNode: a UI node for pointer tests and benchmarks — an object with a
// rectangle of `size` whose lower-left corner is at `at` inside its parent
// (or on the canvas), covered by an image.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"

namespace testing_support {

inline engine::SceneObject& UiNode(const char* name, engine::Vector2 at, engine::Vector2 size,
                                   engine::SceneObject* parent = nullptr) {
  engine::SceneObject& o = engine::SceneObject::Create(name, parent);
  auto& layout = o.Add<engine::RectLayout>();
  layout.pivot = {0, 0};
  layout.anchorMin = layout.anchorMax = {0, 0};
  layout.anchoredPosition = at;
  layout.sizeDelta = size;
  o.Add<engine::Image>();
  return o;
}

}  // namespace testing_support
