// The engine's vector and quaternion operations, done by GLM in float.
#include "platform/engine/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {
namespace {

// Does the engine's vector and quaternion arithmetic. Operations that need GLM convert their
// arguments with ToGlm, compute, and convert back with FromGlm; plain sums and products work on
// the components directly, and no state is kept. This threshold decides when a length counts as
// zero, so that normalising does not divide by it, and how close to 1 or -1 a dot product counts
// as parallel or opposite.
constexpr float kEpsilon = 1e-6f;

glm::vec3 ToGlm(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromGlm(glm::vec3 v) { return {v.x, v.y, v.z}; }
// GLM's constructor takes w first while the engine's struct lists it last; mixing up the order
// would silently give another rotation.
glm::quat ToGlm(Quaternion q) { return glm::quat(q.w, q.x, q.y, q.z); }
Quaternion FromGlm(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

// The shortest rotation taking the unit vector `from` onto the unit vector `to`.
glm::quat ShortestTurn(glm::vec3 from, glm::vec3 to) {
  const float d = glm::dot(from, to);
  // Covers turns below about 0.08 degrees, since acos(1 - 0.000001) is about 0.0014 radians.
  if (d > 1.0f - kEpsilon) return glm::quat(1, 0, 0, 0);
  if (d < -1.0f + kEpsilon) {
    // Opposite: half a turn about any axis at right angles to `from`.
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
    // A `from` along x makes the first cross product vanish, so y serves instead.
    if (glm::length(axis) < kEpsilon) axis = glm::cross(glm::vec3(0, 1, 0), from);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 axis = glm::cross(from, to);
  // Adding 1 to the cosine and normalising halves the angle without trigonometry. From (0, 0, 1)
  // to (1, 0, 0), d is 0 and the axis is (0, 1, 0), so w and y become 0.707: a quarter turn about
  // y.
  return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const glm::vec3 a = ToGlm(axis);
  if (glm::length(a) < kEpsilon) return Identity();
  return FromGlm(glm::angleAxis(glm::radians(degrees), glm::normalize(a)));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const glm::vec3 f = ToGlm(forward);
  if (glm::length(f) < kEpsilon) return Identity();
  const glm::vec3 z = glm::normalize(f);
  const glm::vec3 side = glm::cross(ToGlm(up), z);
  // Catches both an `up` along z and an `up` of nearly zero length, which leave no side direction
  // to normalise.
  if (glm::length(side) < kEpsilon) return FromGlm(ShortestTurn(glm::vec3(0, 0, 1), z));
  const glm::vec3 x = glm::normalize(side);
  const glm::vec3 y = glm::cross(z, x);
  return FromGlm(glm::normalize(glm::quat_cast(glm::mat3(x, y, z))));
}

Quaternion Quaternion::Inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }

Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 operator*(float s, Vector3 a) { return a * s; }
Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(Vector3 a, Vector3 b) { return glm::dot(ToGlm(a), ToGlm(b)); }
Vector3 Cross(Vector3 a, Vector3 b) { return FromGlm(glm::cross(ToGlm(a), ToGlm(b))); }
float Length(Vector3 a) { return glm::length(ToGlm(a)); }

Vector3 Normalized(Vector3 a) {
  const float length = Length(a);
  return length < kEpsilon ? Vector3{} : a / length;
}

Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
float Length(Vector2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

Vector2 Normalized(Vector2 a) {
  const float length = Length(a);
  return length < kEpsilon ? Vector2{} : Vector2{a.x / length, a.y / length};
}

Quaternion operator*(Quaternion a, Quaternion b) { return FromGlm(ToGlm(a) * ToGlm(b)); }
Vector3 operator*(Quaternion q, Vector3 v) { return FromGlm(ToGlm(q) * ToGlm(v)); }
bool operator==(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

float AngleBetween(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps a dot product rounded
  // above 1 from making acos return NaN. Identity against a quarter turn gives d = 0.707, so 45
  // degrees, doubled to 90.
  const float d = std::min(1.0f, std::abs(glm::dot(ToGlm(a), ToGlm(b))));
  return glm::degrees(2.0f * std::acos(d));
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

}  // namespace engine
