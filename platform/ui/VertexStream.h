// CanvasVertex and VertexStream: the triangle stream of a UI graphic. A
// graphic fills a stream when its mesh is rebuilt; the mesh effects on its
// object then rewrite it in component order. Three vertices make one
// triangle; a glyph or picture quad is two triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Values.h"

namespace engine {

struct Vector4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;
};

// A colour of four bytes, 0..255 per channel; opaque white by default.
struct Color32 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;
};

// Each channel 0..1 to a byte, rounded to the nearest.
Color32 ToColor32(const Color& color);

struct CanvasVertex {
  Vector3 position;
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color;
  Vector2 uv0;
  Vector2 uv1;
  Vector2 uv2;
  Vector2 uv3;
};

class VertexStream;

// Adds the quad from `low` to `high` (uv0 from `uvLow` to `uvHigh`) as the
// triangles (top-left, top-right, bottom-right), (bottom-right, bottom-left,
// top-left).
void AddUiQuad(VertexStream& stream, Vector2 low, Vector2 high, Vector2 uvLow, Vector2 uvHigh, Color32 color);

class VertexStream {
 public:
  // Copies the stream's vertices into `out` (replacing what it held).
  void GetTriangleStream(std::vector<CanvasVertex>& out) const { out = vertices_; }
  // Appends `stream` (three vertices per triangle).
  void AddTriangleStream(const std::vector<CanvasVertex>& stream) {
    vertices_.insert(vertices_.end(), stream.begin(), stream.end());
  }
  void AddVertex(const CanvasVertex& vertex) { vertices_.push_back(vertex); }
  void Clear() { vertices_.clear(); }
  std::size_t VertexCount() const { return vertices_.size(); }
  const std::vector<CanvasVertex>& Vertices() const { return vertices_; }

 private:
  std::vector<CanvasVertex> vertices_;
};

}  // namespace engine
