// Text meshes to SVG: a one-frame engine run, then one polygon per triangle.
#include "tools/TextSvg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "components/TextMeshModify.h"
#include "components/TextOutLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace tools {
namespace {

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

// The widest line's length in code points, and the number of lines.
void Extent(const std::string& text, int& columns, int& lines) {
  // "ab\ncde" gives 3 columns and 2 lines; an empty text gives 0 columns and 1 line.
  columns = 0;
  lines = 1;
  int column = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      ++lines;
      column = 0;
    } else if ((c & 0xC0) != 0x80) {
      // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte "é" counts as one column.
      columns = std::max(columns, ++column);
    }
  }
}

}  // namespace

std::vector<engine::CanvasVertex> BuildTextMesh(const TextSvgOptions& options) {
  // Declared before the engine that runs on it, so it is destroyed after it.
  engine::VirtualClock clock;
  engine::Engine run(clock);
  engine::SceneObject& object = engine::SceneObject::Create("Text");
  int columns = 0, lines = 0;
  Extent(options.text, columns, lines);
  auto& layout = object.Add<engine::RectLayout>();
  // Each code point gets a square cell of the font size: "ABCD" at 20 makes a rectangle of 80 by
  // 20.
  layout.sizeDelta = {static_cast<float>(columns * options.fontSize), static_cast<float>(lines * options.fontSize)};
  auto& text = object.Add<engine::Text>();
  text.fontSize = options.fontSize;
  text.text = options.text;
  if (options.arc) object.Add<TextMeshModify>();
  if (options.outlineSize > 0) object.Add<GamePlugin::TextOutLine>().m_size = options.outlineSize;
  clock.Advance(1.0 / 16.0);
  // The effects must be attached by now, as this single frame builds the mesh returned below.
  run.RunFrame();
  return text.BuiltMesh();
}

std::string TrianglesToSvg(const std::vector<engine::CanvasVertex>& triangles) {
  // Starting from infinities lets the first vertex set all four bounds.
  float minX = std::numeric_limits<float>::infinity(), minY = minX;
  float maxX = -minX, maxY = -minX;
  for (const engine::CanvasVertex& v : triangles) {
    minX = std::min(minX, v.position.x);
    maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y);
    maxY = std::max(maxY, v.position.y);
  }
  // Without vertices the bounds would stay infinite; zeros give a finite 8 by 8 view made of
  // margins.
  if (triangles.empty()) minX = minY = maxX = maxY = 0;
  const float margin = 4;
  // Turning y down makes -maxY the top edge. Bounds of -40..40 by -10..10 give the viewBox
  // "-44.000 -14.000 88.000 28.000".
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Number(minX - margin) + " " +
                    Number(-maxY - margin) + " " + Number(maxX - minX + 2 * margin) + " " +
                    Number(maxY - minY + 2 * margin) + "\">\n";
  // Written as i + 3 <= size so that an incomplete last triple is skipped and an empty stream does
  // not wrap around, as size - 3 would.
  for (std::size_t i = 0; i + 3 <= triangles.size(); i += 3) {
    svg += "  <polygon points=\"";
    for (std::size_t k = i; k < i + 3; ++k) {
      svg += Number(triangles[k].position.x) + "," + Number(-triangles[k].position.y) + (k + 1 < i + 3 ? " " : "");
    }
    svg += "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace tools
