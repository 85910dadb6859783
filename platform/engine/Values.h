// Small value types and the engine's default text form of numbers.
#pragma once

#include <string>

namespace engine {

struct Vector2 {
  float x = 0;
  float y = 0;
};

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

// A colour with alpha, each channel 0..1; opaque white by default.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
};

// The shortest text that reads back as the same float ("75.18", "3000", "0.5").
std::string FormatNumber(float value);
// The same for double precision.
std::string FormatNumber(double value);

}  // namespace engine
