// The built-in font's layout: cells of the font size, lines a font size
// apart, the block aligned in the node's rectangle.
#include "platform/ui/Text.h"

#include <cstdint>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectLayout.h"

namespace engine {
namespace {

// The code points of UTF-8 text, line by line: `codes` holds them all and
// `ends` where each line ends in it. A malformed byte counts as one character.
void Lines(const std::string& text, std::vector<std::uint32_t>& codes, std::vector<std::size_t>& ends) {
  codes.clear();
  ends.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code == '\n') {
      ends.push_back(codes.size());
    } else {
      codes.push_back(code);
    }
  }
  ends.push_back(codes.size());
}

// The character's atlas cell (16 × 16 code points, row 0 at the top).
void CellUv(std::uint32_t code, Vector2& low, Vector2& high) {
  const std::uint32_t c = code < 256 ? code : '?';
  const float column = static_cast<float>(c % 16), row = static_cast<float>(c / 16);
  low = {column / 16.0f, 1.0f - (row + 1) / 16.0f};
  high = {(column + 1) / 16.0f, 1.0f - row / 16.0f};
}

// Where the aligned block's left edge (for a line of `width`) and top edge lie.
float AlignedLeft(TextAnchor a, float left, float right, float width) {
  const int column = static_cast<int>(a) % 3;
  return column == 0 ? left : column == 1 ? (left + right - width) / 2 : right - width;
}

float AlignedTop(TextAnchor a, float bottom, float top, float height) {
  const int row = static_cast<int>(a) / 3;
  return row == 0 ? top : row == 1 ? (top + bottom + height) / 2 : bottom + height;
}

}  // namespace

void Text::SetText(std::string value) {
  if (text == value) return;
  text = std::move(value);
  SetVerticesDirty();
}

void Text::SetFont(std::string value) {
  if (font == value) return;
  font = std::move(value);
  SetMaterialDirty();
  SetVerticesDirty();
}

void Text::SetFontSize(int value) {
  if (fontSize == value) return;
  fontSize = value;
  SetMaterialDirty();
  SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor value) {
  if (alignment == value) return;
  alignment = value;
  SetVerticesDirty();
}

void Text::CheckUnseenChanges() {
  if (text != builtText_ || fontSize != builtSize_) SetVerticesDirty();
}

void Text::PopulateMesh(VertexStream& stream) {
  builtText_ = text;
  builtSize_ = fontSize;
  const RectLayout* layout = Owner().Get<RectLayout>();
  const Vector2 size = layout ? layout->Size() : Vector2{};
  const Vector2 pivot = layout ? layout->pivot : Vector2{0.5f, 0.5f};
  const float left = -size.x * pivot.x, bottom = -size.y * pivot.y;
  const float cell = static_cast<float>(fontSize > 0 ? fontSize : 0);
  // Kept from one rebuild to the next (the engine runs on one thread).
  static std::vector<std::uint32_t> codes;
  static std::vector<std::size_t> ends;
  Lines(text, codes, ends);
  float top = AlignedTop(alignment, bottom, bottom + size.y, cell * static_cast<float>(ends.size()));
  const Color32 tinted = VertexColor();
  std::size_t begin = 0;
  for (const std::size_t end : ends) {
    float x = AlignedLeft(alignment, left, left + size.x, cell * static_cast<float>(end - begin));
    for (std::size_t k = begin; k < end; ++k) {
      Vector2 uvLow, uvHigh;
      CellUv(codes[k], uvLow, uvHigh);
      AddUiQuad(stream, {x, top - cell}, {x + cell, top}, uvLow, uvHigh, tinted);
      x += cell;
    }
    top -= cell;
    begin = end;
  }
}

}  // namespace engine
