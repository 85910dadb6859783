// The SVG of a text's triangles: one polygon per triangle, y turned down,
// and the arc effect applied.
#include <gtest/gtest.h>

#include <string>

#include "tools/TextSvg.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TextSvgTest, EachTriangleIsAPolygonAndTheArcBendsTheMesh) {
  const auto plain = tools::BuildTextMesh({"ABCD", 20, false, 0});
  // Four characters, two triangles each, three vertices per triangle: 24.
  ASSERT_EQ(plain.size(), 24u);
  const std::string svg = tools::TrianglesToSvg(plain);
  EXPECT_EQ(Count(svg, "<polygon"), 8);
  // Four 20-unit cells centred on 0 start at x = -40, and the top edge at y = 10 becomes -10 in
  // the picture.
  EXPECT_NE(svg.find("points=\"-40.000,-10.000 -20.000,-10.000 -20.000,10.000\""), std::string::npos) << svg;
  const auto bent = tools::BuildTextMesh({"ABCD", 20, true, 0});
  EXPECT_LT(bent[0].position.y, plain[0].position.y) << "the outer characters drop";
  const auto single = tools::BuildTextMesh({"A", 20, false, 0});
  const auto outlined = tools::BuildTextMesh({"A", 20, false, 1.5f});
  // The first outlined vertex belongs to a copy shifted left and up by the margin.
  EXPECT_FLOAT_EQ(outlined[0].position.x, single[0].position.x - 1.5f);
  EXPECT_FLOAT_EQ(outlined[0].position.y, single[0].position.y + 1.5f);
}

}  // namespace
