// Text: a UI node's text (UTF-8), drawn in a font. The built-in font
// ("builtin") draws every character but "\n" as a square cell of the font
// size; lines stand a font size apart and the block is aligned in the
// rectangle of the object's RectLayout. Each cell is the two triangles
// (top-left, top-right, bottom-right), (bottom-right, bottom-left, top-left);
// its uv0 is the character's cell in a 16 × 16 atlas of code points 0..255
// (others draw the cell of "?").
//
// SetText marks the vertices; SetFont, SetFontSize and SetMaterial mark
// the material (and the vertices: the cells change). `text` may also be
// written directly: the canvas pass sees the change and marks the vertices.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  std::string text;
  std::string font = "builtin";
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;

  void SetText(std::string value);
  void SetFont(std::string value);
  void SetFontSize(int value);
  void SetAlignment(TextAnchor value);

 protected:
  void PopulateMesh(VertexStream& stream) override;
  void CheckUnseenChanges() override;
  bool ChangesUnseen() const override { return true; }

 private:
  std::string builtText_;
  int builtSize_ = -1;
};

}  // namespace engine
