// A text's final triangles as an SVG picture: the text is laid out in the
// built-in font, rebuilt once through the chosen mesh effects (arc, outline)
// by a short engine run, and each triangle is drawn as a polygon.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/VertexStream.h"

namespace tools {

struct TextSvgOptions {
  std::string text;
  int fontSize = 20;
  bool arc = false;           // bend with the arc effect (its defaults)
  float outlineSize = 0;      // > 0: the outline effect with this margin
};

// The text's triangle stream after the effects.
std::vector<engine::CanvasVertex> BuildTextMesh(const TextSvgOptions& options);
// The triangles as an SVG document (y up in the text, down in the picture).
std::string TrianglesToSvg(const std::vector<engine::CanvasVertex>& triangles);

}  // namespace tools
