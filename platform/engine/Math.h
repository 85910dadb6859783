// Vectors, quaternions and interpolation for poses, computed in float. GLM
// does the work behind these small value types (Math.cpp); callers see only
// the engine's own types.
//
// Axes: x right, y up, z forward. A rotation by a positive angle about an
// axis turns counter-clockwise when seen looking down that axis (so about
// (0, 0, 1) it turns x towards y).
#pragma once

#include "platform/engine/Values.h"

namespace engine {

struct Quaternion {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;  // identity by default

  static Quaternion Identity() { return {}; }
  // Rotation by `degrees` about `axis` (normalised here; a zero axis gives the identity).
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // The rotation whose forward axis (0, 0, 1) points along `forward` and whose
  // up axis is as close as possible to `up`. A zero forward gives the
  // identity; an up along the forward gives the shortest turn from (0, 0, 1)
  // onto the forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
  Quaternion Inverse() const;
};

Vector3 operator+(Vector3 a, Vector3 b);
Vector3 operator-(Vector3 a, Vector3 b);
Vector3 operator-(Vector3 a);
Vector3 operator*(Vector3 a, float s);
Vector3 operator*(float s, Vector3 a);
Vector3 operator/(Vector3 a, float s);
bool operator==(Vector3 a, Vector3 b);
// Component-wise product (scales).
Vector3 Scale(Vector3 a, Vector3 b);
float Dot(Vector3 a, Vector3 b);
Vector3 Cross(Vector3 a, Vector3 b);
float Length(Vector3 a);
// `a` at unit length; a zero (or nearly zero) vector stays zero.
Vector3 Normalized(Vector3 a);

Vector2 operator+(Vector2 a, Vector2 b);
Vector2 operator-(Vector2 a, Vector2 b);
Vector2 operator*(Vector2 a, float s);
bool operator==(Vector2 a, Vector2 b);
float Length(Vector2 a);
Vector2 Normalized(Vector2 a);

Quaternion operator*(Quaternion a, Quaternion b);
// `v` rotated by `q`.
Vector3 operator*(Quaternion q, Vector3 v);
bool operator==(Quaternion a, Quaternion b);
// The angle in degrees between two rotations (0 for the same rotation).
float AngleBetween(Quaternion a, Quaternion b);

// a + (b - a) × t with t clamped to 0..1.
float Lerp(float a, float b, float t);
Vector3 Lerp(Vector3 a, Vector3 b, float t);

}  // namespace engine
