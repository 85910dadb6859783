// Look: a debug button "Click" in the GUI pass; a press makes one copy of
// each of its templates, in order, at the top of the scene. A template is a
// scene object kept inactive that stands for an asset; its copies are made
// active. Empty slots are skipped.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

class Look : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> templates;

 protected:
  void DrawGui() override;
};
