// The outline rewrite of each glyph triangle.
#include "components/TextOutLine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"

namespace GamePlugin {
namespace {

using engine::Vector2;

Vector2 Minus(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }

// The shift of a texture coordinate along one edge: 0 for an edge of no length.
Vector2 Shift(Vector2 uvDelta, float length, float by) {
  if (length == 0) return {};
  return {uvDelta.x / length * by, uvDelta.y / length * by};
}

}  // namespace

// One buffer shared by all instances; its contents matter only within a single ModifyMesh call.
std::vector<engine::CanvasVertex> TextOutLine::s_tempVertices;

float TextOutLine::Min3(float a, float b, float c) { return std::min(a, std::min(b, c)); }
float TextOutLine::Max3(float a, float b, float c) { return std::max(a, std::max(b, c)); }

Vector2 TextOutLine::Min3(Vector2 a, Vector2 b, Vector2 c) { return {Min3(a.x, b.x, c.x), Min3(a.y, b.y, c.y)}; }
Vector2 TextOutLine::Max3(Vector2 a, Vector2 b, Vector2 c) { return {Max3(a.x, b.x, c.x), Max3(a.y, b.y, c.y)}; }

void TextOutLine::ModifyMesh(engine::VertexStream& stream) {
  if (!IsActive()) return;
  stream.GetTriangleStream(s_tempVertices);
  // Adding to i, and not subtracting from the unsigned size, keeps lists shorter than three
  // vertices from wrapping around.
  for (std::size_t i = 0; i + 3 <= s_tempVertices.size(); i += 3) RewriteTriangle(i);
  stream.Clear();
  stream.AddTriangleStream(s_tempVertices);
}

// Moves each corner outwards by m_size and extends its texture coordinate at the same rate. The
// edges 0-1 and 1-2 are taken as the triangle's horizontal and vertical sides, so the diagonal has
// to be the edge 2-0.
void TextOutLine::RewriteTriangle(std::size_t first) {
  engine::CanvasVertex* v = &s_tempVertices[first];
  const Vector2 p0{v[0].position.x, v[0].position.y}, p1{v[1].position.x, v[1].position.y},
      p2{v[2].position.x, v[2].position.y};
  const Vector2 t0 = v[0].uv0, t1 = v[1].uv0, t2 = v[2].uv0;
  const Vector2 e01 = Minus(p1, p0), e12 = Minus(p2, p1);
  // Normalizing compares directions, so a long, nearly vertical edge is not taken for the
  // horizontal one.
  const bool firstIsHorizontal = std::abs(engine::Normalized(e01).x) > std::abs(engine::Normalized(e12).x);
  const Vector2 h = firstIsHorizontal ? e01 : e12, vertical = firstIsHorizontal ? e12 : e01;
  const Vector2 uh = firstIsHorizontal ? Minus(t1, t0) : Minus(t2, t1);
  const Vector2 uv = firstIsHorizontal ? Minus(t2, t1) : Minus(t1, t0);
  const Vector2 uvMin = Min3(t0, t1, t2), uvMax = Max3(t0, t1, t2);
  const Vector2 low = Min3(p0, p1, p2), high = Max3(p0, p1, p2);
  // The middle of the bounding box is the same for both triangles of a rectangular glyph, so their
  // common corners move alike and the glyph stays joined.
  const Vector2 centre{(low.x + high.x) / 2, (low.y + high.y) / 2};
  const float lh = engine::Length(h), lv = engine::Length(vertical);
  // These signs correct for edges that run left or down. For h = (-20, 0), uh = (-0.1, 0) and
  // m_size 2, a right-hand corner shifts by -0.1 / -20 in effect, times 2, which is +0.01.
  const float sh = h.x > 0 ? 1.0f : -1.0f, sv = vertical.y > 0 ? 1.0f : -1.0f;
  // Rounds up to a byte value: 0.5 gives 127.5, hence 128.
  const float alpha = std::clamp(std::ceil(m_glowColor.a * 255.0f), 0.0f, 255.0f);
  for (int k = 0; k < 3; ++k) {
    engine::CanvasVertex& vertex = v[k];
    const float x = vertex.position.x, y = vertex.position.y;
    const float dx = x > centre.x ? m_size : -m_size;
    const float dy = y > centre.y ? m_size : -m_size;
    const Vector2 old = vertex.uv0;
    const Vector2 alongH = Shift(uh, lh, dx * sh), alongV = Shift(uv, lv, dy * sv);
    vertex.position = {x + dx, y + dy, 0};
    vertex.uv0 = {old.x + alongH.x + alongV.x, old.y + alongH.y + alongV.y};
    // The normal carries the glow colour and the vertex alpha its opacity; the vertex's own red,
    // green and blue stay as they were.
    vertex.normal = {m_glowColor.r, m_glowColor.g, m_glowColor.b};
    vertex.color.a = static_cast<std::uint8_t>(alpha);
    // uv1 and uv2 hold the bounds from before the shift, equal on all three vertices, so the
    // glyph's original texture area can still be told from the added margin.
    vertex.uv1 = uvMin;
    vertex.uv2 = uvMax;
    vertex.uv3 = {std::abs(vertex.uv0.x - old.x), std::abs(vertex.uv0.y - old.y)};
  }
}

}  // namespace GamePlugin
