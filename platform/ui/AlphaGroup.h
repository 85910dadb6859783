// AlphaGroup: the alpha of a UI subtree (a "canvas group"): everything on
// its object and below is drawn with this alpha, from 0 (invisible) to 1
// (as drawn). SetAlpha clamps to that range. With `interactable` false no
// selectable on its object or below takes input.
#pragma once

#include "platform/engine/Component.h"

namespace engine {

class AlphaGroup : public Component {
 public:
  float Alpha() const { return alpha; }
  void SetAlpha(float a) { alpha = a > 1 ? 1 : (a > 0 ? a : 0); }  // NaN gives 0

  float alpha = 1;
  bool interactable = true;
};

class SceneObject;
// False when an alpha group on `object` or above it is not interactable.
bool GroupsAllowInteraction(const SceneObject& object);

}  // namespace engine
