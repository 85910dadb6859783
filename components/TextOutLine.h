// TextOutLine: a mesh effect that grows every glyph triangle by m_size on
// each side, shifts its texture coordinates so the glyph stays in place,
// and writes what an outline shader reads: the outline colour in the
// normal, its alpha in the colour's alpha byte, the glyph's texture
// rectangle in uv1 / uv2 and the margin's texture size in uv3. Computed in
// float. All instances share one scratch list (no vertex storage per
// rebuild). A zero-length edge adds no texture shift.
#pragma once

#include <vector>

#include "platform/engine/Values.h"
#include "platform/ui/Graphic.h"

namespace GamePlugin {

class TextOutLine : public engine::MeshEffect {
 public:
  float m_size = 1.5f;                    // editor range 0..10
  engine::Color m_glowColor{0, 0, 0, 1};  // opaque black

  void ModifyMesh(engine::VertexStream& stream) override;

 private:
  static float Min3(float a, float b, float c);
  static float Max3(float a, float b, float c);
  static engine::Vector2 Min3(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
  static engine::Vector2 Max3(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
  void RewriteTriangle(std::size_t first);

  static std::vector<engine::CanvasVertex> s_tempVertices;
};

}  // namespace GamePlugin
