// The arc deformation of a text's characters.
#include "components/TextMeshModify.h"

#include <cmath>
#include <limits>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Text.h"

namespace {

// Starts inside out, so the first vertex replaces all four bounds.
struct CharRect {
  float minX = std::numeric_limits<float>::infinity();
  float minY = std::numeric_limits<float>::infinity();
  float maxX = -std::numeric_limits<float>::infinity();
  float maxY = -std::numeric_limits<float>::infinity();
};

// The list must hold at least six vertices for each of the characters asked for.
std::vector<CharRect> CharacterRects(const std::vector<engine::CanvasVertex>& list, std::size_t characters) {
  std::vector<CharRect> rects(characters);
  for (std::size_t c = 0; c < characters; ++c) {
    for (std::size_t k = 6 * c; k < 6 * c + 6; ++k) {
      const engine::Vector3& p = list[k].position;
      rects[c].minX = std::fmin(rects[c].minX, p.x);
      rects[c].minY = std::fmin(rects[c].minY, p.y);
      rects[c].maxX = std::fmax(rects[c].maxX, p.x);
      rects[c].maxY = std::fmax(rects[c].maxY, p.y);
    }
  }
  return rects;
}

}  // namespace

// Gives 0 at the middle of the line and 0.5 at either end: with width 240 and leftX 0, x 60 gives
// 0.25. The width must not be 0, which NoMorhpS checks beforehand.
float TextMeshModify::getLerfByX(float x, float uiElementWidth, float leftX) {
  return std::abs(x - uiElementWidth / 2 - leftX) / uiElementWidth;
}

float TextMeshModify::NominalWidth() const {
  const engine::Text* text = Owner().Get<engine::Text>();
  return text ? static_cast<float>(text->fontSize * sTextCount) : 240.0f;
}

void TextMeshModify::ModifyMesh(engine::VertexStream& stream) {
  if (!IsActive()) return;
  std::vector<engine::CanvasVertex> list;
  stream.GetTriangleStream(list);
  NoMorhpS(list);
  // Without this the unbent triangles would stay in the stream beside the new ones.
  stream.Clear();
  stream.AddTriangleStream(list);
}

void TextMeshModify::NoMorhpS(std::vector<engine::CanvasVertex>& vertexList) const {
  const std::size_t count = vertexList.size();
  const float width = NominalWidth();
  if (count == 0 || width == 0) return;
  float minX = std::numeric_limits<float>::infinity(), maxX = -std::numeric_limits<float>::infinity();
  for (const engine::CanvasVertex& v : vertexList) {
    minX = std::fmin(minX, v.position.x);
    maxX = std::fmax(maxX, v.position.x);
  }
  // Centres the nominal line on the real text: for text from 0 to 100 and width 120, leftX is -10.
  const float leftX = minX + (maxX - minX) / 2 - width / 2;
  const std::size_t characters = count / 6;
  // Measured before the loop, because the loop moves vertices in place and later vertices of a
  // character would see a changed rectangle.
  const std::vector<CharRect> rects = CharacterRects(vertexList, characters);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t c = k / 6;
    // Vertices beyond the last full group of six stay where they are.
    if (c >= characters) continue;
    const float cx = (rects[c].minX + rects[c].maxX) / 2, cy = (rects[c].minY + rects[c].maxY) / 2;
    const float lerf = getLerfByX(cx, width, leftX);
    // Characters near the middle are lifted as if at 0.1, which is -2.6 with the default sHight,
    // while their pivot and angle use the unadjusted value.
    const float t = lerf > 0.05f ? lerf : 0.1f;
    const float lift = engine::Lerp(0, sHight, t);
    const engine::Vector3 pivot{cx, cy + engine::Lerp(0, sHight, lerf), 0};
    float angle = engine::Lerp(0, sRota, lerf);
    // Five characters have 30 vertices and 30 / 12 is 2, so characters 0 and 1 keep the positive,
    // counter-clockwise angle and 2 to 4 are reversed.
    if (c >= count / 12) angle = -angle;
    engine::Vector3& p = vertexList[k].position;
    const engine::Vector3 lifted{p.x, p.y + lift, p.z};
    p = pivot + engine::Quaternion::AngleAxis(angle, {0, 0, 1}) * (lifted - pivot);
  }
}
