// Slider: a bar whose value runs from 0 to 1 (values outside are clamped).
#pragma once

#include "platform/engine/Component.h"

namespace engine {

class Slider : public Behaviour {
 public:
  float Value() const { return value; }
  void SetValue(float v) { value = v < 0 ? 0 : (v > 1 ? 1 : v); }

  float value = 0;
};

}  // namespace engine
