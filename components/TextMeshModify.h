// TextMeshModify: a mesh effect that bends a text into an arc. Each
// character (six vertices) is lowered and turned by its distance from the
// middle of a nominal line of width font size × sTextCount (240 without a
// text control): the first half of the characters (by index) turn
// counter-clockwise, the rest clockwise. Positions only; computed in float.
// A nominal width of 0 leaves the mesh alone.
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"

class TextMeshModify : public engine::MeshEffect {
 public:
  void ModifyMesh(engine::VertexStream& stream) override;
  // The arc, in place, on a list of six vertices per character.
  void NoMorhpS(std::vector<engine::CanvasVertex>& vertexList) const;  // spelled as given
  // |x − uiElementWidth / 2 − leftX| / uiElementWidth.
  static float getLerfByX(float x, float uiElementWidth, float leftX);

  float sHight = -26;  // spelled as given
  float sRota = 26;    // degrees
  int sTextCount = 5;

 private:
  float NominalWidth() const;
};
