// UVRotate: remaps its mesh's first texture-coordinate set once, on its
// first frame (into the object's own mesh copy).
#pragma once

#include "platform/engine/Component.h"

class UVRotate : public engine::Behaviour {
 public:
  enum class RotationMode { ENull = 0, E90 = 1, E180 = 2, E270 = 3 };

  RotationMode mode = RotationMode::ENull;

 protected:
  void FirstFrame() override;
};
