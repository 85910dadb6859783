// The outline and arc mesh effects on hand-made glyph quads and on real text.
#include <gtest/gtest.h>

#include <vector>

#include "components/TextMeshModify.h"
#include "components/TextOutLine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using engine::CanvasVertex;
using engine::Vector2;
using engine::VertexStream;

// Checks two effects that rewrite text vertices in place, one growing each glyph quad for an
// outline and one bending a line of characters into an arc. Both take the vertices as six per
// glyph, in the order top-left, top-right, bottom-right, bottom-right, bottom-left, top-left. The
// outline tests compare against written-out numbers, while the arc tests go through
// ExpectCharacter, which recomputes each vertex from the unbent quad. A copy of the vertices must
// therefore be taken before the effect runs.
constexpr float kExact = 1e-5f;

// A glyph quad from `low` to `high`, uv0 from `uvLow` to `uvHigh`, as the toolkit streams it.
void AddGlyph(VertexStream& stream, Vector2 low, Vector2 high, Vector2 uvLow = {0, 0}, Vector2 uvHigh = {1, 1}) {
  engine::AddUiQuad(stream, low, high, uvLow, uvHigh, engine::Color32{});
}

// Members are initialised in the order declared, so the scene already exists when the object is
// created in it. Keep `scene` first.
struct Fixture {
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Label");
};

// The margin is 1.5 on each side. The glyph spans 0.1 of texture over 10 units across and 0.2 over
// 20 units up, 0.01 a unit both ways, so the uvs shift by 1.5 × 0.01 = 0.015: u runs from 0.085 to
// 0.215 and v from 0.085 to 0.315.
TEST(TextOutLineTest, TheWorkedQuadGrowsByTheMarginWithShiftedUvsAndTheGlyphRectangle) {
  Fixture f;
  auto& outline = f.object.Add<GamePlugin::TextOutLine>();
  VertexStream stream;
  AddGlyph(stream, {0, 0}, {10, 20}, {0.1f, 0.1f}, {0.2f, 0.3f});
  outline.ModifyMesh(stream);
  ASSERT_EQ(stream.VertexCount(), 6u);
  // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
  const struct {
    float x, y, u, v;
  } want[6] = {{-1.5f, 21.5f, 0.085f, 0.315f}, {11.5f, 21.5f, 0.215f, 0.315f}, {11.5f, -1.5f, 0.215f, 0.085f},
               {11.5f, -1.5f, 0.215f, 0.085f}, {-1.5f, -1.5f, 0.085f, 0.085f}, {-1.5f, 21.5f, 0.085f, 0.315f}};
  for (int k = 0; k < 6; ++k) {
    const CanvasVertex& v = stream.Vertices()[k];
    EXPECT_NEAR(v.position.x, want[k].x, kExact) << k;
    EXPECT_NEAR(v.position.y, want[k].y, kExact) << k;
    EXPECT_EQ(v.position.z, 0) << k;
    EXPECT_NEAR(v.uv0.x, want[k].u, kExact) << k;
    EXPECT_NEAR(v.uv0.y, want[k].v, kExact) << k;
    // uv1 and uv2 carry the low and high corners of the original glyph rectangle and uv3 the
    // shift, the same on all six vertices, so the true glyph bounds are still known after the quad
    // has grown.
    EXPECT_NEAR(v.uv1.x, 0.1f, kExact);
    EXPECT_NEAR(v.uv1.y, 0.1f, kExact);
    EXPECT_NEAR(v.uv2.x, 0.2f, kExact);
    EXPECT_NEAR(v.uv2.y, 0.3f, kExact);
    EXPECT_NEAR(v.uv3.x, 0.015f, kExact);
    EXPECT_NEAR(v.uv3.y, 0.015f, kExact);
    EXPECT_EQ(v.color.a, 255) << "opaque black by default";
  }
}

TEST(TextOutLineTest, TheAlphaByteIsTheCeilingInFloatAndTheColourGoesToTheNormal) {
  Fixture f;
  auto& outline = f.object.Add<GamePlugin::TextOutLine>();
  const struct {
    float alpha;
    // 0.5 × 255 = 127.5 rounds up to 128. 0.2 shows why the product must stay in float: there it
    // rounds to exactly 51, while in double it is slightly above 51 and the ceiling would give 52.
    // Values outside 0 to 1 end at 0 or 255.
    int byte;
  } cases[] = {{0.5f, 128}, {1, 255}, {0, 0}, {0.2f, 51}, {1.5f, 255}, {-0.5f, 0}};
  for (const auto& c : cases) {
    outline.m_glowColor = {0.25f, 0.5f, 0.75f, c.alpha};
    VertexStream stream;
    AddGlyph(stream, {0, 0}, {10, 20});
    outline.ModifyMesh(stream);
    EXPECT_EQ(stream.Vertices()[0].color.a, c.byte) << c.alpha;
    // The vertex colour keeps only the alpha in this check; green travels in normal.y.
    EXPECT_EQ(stream.Vertices()[0].normal.y, 0.5f);
  }
}

TEST(TextOutLineTest, InactiveEffectsTrailingVerticesAndEmptyEdgesAreLeftAlone) {
  Fixture f;
  auto& outline = f.object.Add<GamePlugin::TextOutLine>();
  VertexStream stream;
  AddGlyph(stream, {0, 0}, {10, 20});
  CanvasVertex extra;
  // Two vertices after a full quad cannot form a triangle. The z of 3 is a mark that shows whether
  // they were touched.
  extra.position = {7, 7, 3};
  stream.AddVertex(extra);
  stream.AddVertex(extra);
  outline.SetEnabled(false);
  // ModifyMesh changes the stream itself, so the comparison needs a copy, not a reference.
  const std::vector<CanvasVertex> before = stream.Vertices();
  outline.ModifyMesh(stream);
  EXPECT_EQ(stream.Vertices()[0].position.x, before[0].position.x) << "a disabled effect";
  outline.SetEnabled(true);
  outline.ModifyMesh(stream);
  EXPECT_EQ(stream.VertexCount(), 8u);
  EXPECT_EQ(stream.Vertices()[7].position.z, 3) << "a trailing incomplete triangle is unchanged";
  // An empty glyph (all three corners on one point): no texture shift, no NaN.
  VertexStream empty;
  // Both edges have length 0, so a texture shift worked out per unit of length would be 0 / 0. The
  // expected shift is 0 and the uv stays at 0.3.
  AddGlyph(empty, {5, 5}, {5, 5}, {0.3f, 0.3f}, {0.3f, 0.3f});
  outline.ModifyMesh(empty);
  EXPECT_FLOAT_EQ(empty.Vertices()[0].uv0.x, 0.3f);
  EXPECT_FLOAT_EQ(empty.Vertices()[0].uv3.y, 0);
}

// Four characters 20 wide, centres at −30, −10, 10, 30.
std::vector<CanvasVertex> FourCharacters() {
  VertexStream stream;
  for (float left : {-40.0f, -20.0f, 0.0f, 20.0f}) AddGlyph(stream, {left, 0}, {left + 20, 20});
  return stream.Vertices();
}

// The lowered centre and turn of character `c` found back from its vertices.
void ExpectCharacter(const std::vector<CanvasVertex>& before, const std::vector<CanvasVertex>& after, int c, float lift,
                     float pivotDrop, float degrees) {
  // Vertices 0 and 1 of a quad are its top corners, so their mean x is the centre. The fixed
  // height of 10 holds only because the quads used here all run from y 0 to 20.
  const float cx = (before[6 * c].position.x + before[6 * c + 1].position.x) / 2;
  const float cy = 10;
  const engine::Vector3 pivot{cx, cy + pivotDrop, 0};
  const auto turn = engine::Quaternion::AngleAxis(degrees, {0, 0, 1});
  for (int k = 6 * c; k < 6 * c + 6; ++k) {
    const engine::Vector3 p = before[k].position;
    // The lift is applied first and the turn second, about a pivot with its own drop. When `lift`
    // and `pivotDrop` are equal, the quad turns about its own lowered centre.
    const engine::Vector3 want = pivot + turn * (engine::Vector3{p.x, p.y + lift, p.z} - pivot);
    EXPECT_NEAR(after[k].position.x, want.x, kExact) << "vertex " << k;
    EXPECT_NEAR(after[k].position.y, want.y, kExact) << "vertex " << k;
  }
}

// Each drop is 26 times the distance from the middle over a nominal width of 100, and the turn has
// the same size in degrees. Centre −30 gives 0.3 × 26 = 7.8 and centre −10 gives 2.6. Characters
// on the left turn by a positive angle, those on the right by a negative one.
TEST(TextMeshModifyTest, FourCharactersAtSizeTwentyDropAndTurnByTheirDistance) {
  Fixture f;
  auto& text = f.object.Add<engine::Text>();
  text.fontSize = 20;
  auto& arc = f.object.Add<TextMeshModify>();
  const std::vector<CanvasVertex> before = FourCharacters();
  std::vector<CanvasVertex> after = before;
  arc.NoMorhpS(after);
  ExpectCharacter(before, after, 0, -7.8f, -7.8f, 7.8f);
  ExpectCharacter(before, after, 1, -2.6f, -2.6f, 2.6f);
  ExpectCharacter(before, after, 2, -2.6f, -2.6f, -2.6f);
  ExpectCharacter(before, after, 3, -7.8f, -7.8f, -7.8f);
  EXPECT_EQ(after[0].uv0.x, before[0].uv0.x) << "positions only";
}

TEST(TextMeshModifyTest, ARealTextABCDBendsAsTheHandMadeCharacters) {
  Fixture f;
  auto& layout = f.object.Add<engine::RectLayout>();
  layout.sizeDelta = {80, 20};
  layout.pivot = {0.5f, 0};  // cells from y 0 to 20, x −40 to 40
  auto& text = f.object.Add<engine::Text>();
  text.fontSize = 20;
  text.text = "ABCD";
  f.object.Add<TextMeshModify>();
  // The mesh is built during the frame, so the layout, the text and the effect must all be set up
  // before this step.
  f.scene.Step();
  const std::vector<CanvasVertex>& built = text.BuiltMesh();
  ASSERT_EQ(built.size(), 24u);
  const std::vector<CanvasVertex> before = FourCharacters();
  ExpectCharacter(before, built, 0, -7.8f, -7.8f, 7.8f);
  ExpectCharacter(before, built, 3, -7.8f, -7.8f, -7.8f);
}

TEST(TextMeshModifyTest, TheFactorStepsAtTheMiddleAndShortListsKeepTheirTail) {
  Fixture f;
  auto& arc = f.object.Add<TextMeshModify>();  // no text: W = 240
  const struct {
    const char* what;
    float centre;  // of a second character; the first sits at −centre
    // For 12 / 240 = 0.05 only the lift uses 0.1, giving −2.6; the pivot and turn keep 0.05 and
    // give −1.3. For 14.4 / 240 = 0.06 all three use 0.06, giving −1.56.
    float lift;
  } cases[] = {
      {"lerf 0.05 gets 0.1", 12, -2.6f},
      {"lerf 0.06 gets 0.06", 14.4f, -26 * 0.06f},
  };
  for (const auto& c : cases) {
    VertexStream stream;
    AddGlyph(stream, {-c.centre - 5, 0}, {-c.centre + 5, 20});
    AddGlyph(stream, {c.centre - 5, 0}, {c.centre + 5, 20});
    std::vector<CanvasVertex> list = stream.Vertices();
    const std::vector<CanvasVertex> before = list;
    arc.NoMorhpS(list);
    const float lerf = c.centre / 240;
    ExpectCharacter(before, list, 1, c.lift, -26 * lerf, -26 * lerf);
  }
  // One character: lerf 0, lifted by 0.1 × sHight about its own centre.
  VertexStream one;
  AddGlyph(one, {0, 0}, {10, 20});
  std::vector<CanvasVertex> single = one.Vertices();
  const std::vector<CanvasVertex> singleBefore = single;
  arc.NoMorhpS(single);
  // With a turn of 0 the pivot cancels out, so only the lift is visible here.
  ExpectCharacter(singleBefore, single, 0, -2.6f, 0, 0);
  // 14 vertices: characters 0 and 1 bend, vertices 12 and 13 stay; halves split at 14 / 12 = 1.
  std::vector<CanvasVertex> fourteen = FourCharacters();
  fourteen.resize(14);
  const std::vector<CanvasVertex> fourteenBefore = fourteen;
  arc.NoMorhpS(fourteen);
  EXPECT_EQ(fourteen[12].position.x, fourteenBefore[12].position.x);
  EXPECT_EQ(fourteen[13].position.y, fourteenBefore[13].position.y);
  EXPECT_LT(fourteen[0].position.y, fourteenBefore[0].position.y);
  // A nominal width of 0 leaves the mesh alone.
  auto& text = f.object.Add<engine::Text>();
  // The text is added after the effect has already run without one, so the effect must look it up
  // again on a later call. Had it kept the width used without a text, the mesh would bend.
  text.fontSize = 0;
  std::vector<CanvasVertex> zero = FourCharacters();
  arc.NoMorhpS(zero);
  EXPECT_EQ(zero[0].position.y, FourCharacters()[0].position.y);
}

TEST(TextMeshModifyTest, AnInactiveEffectLeavesTheTextAsBuilt) {
  Fixture f;
  auto& text = f.object.Add<engine::Text>();
  text.text = "AB";
  auto& arc = f.object.Add<TextMeshModify>();
  arc.SetEnabled(false);
  f.scene.Step();
  // Later frames rebuild the mesh, so the plain version is copied here.
  const std::vector<CanvasVertex> plain = text.BuiltMesh();
  arc.SetEnabled(true);
  f.scene.Step();
  EXPECT_NE(text.BuiltMesh()[0].position.y, plain[0].position.y);
  arc.SetEnabled(false);
  f.scene.Step();
  // Returning to the exact plain height shows that the mesh is rebuilt from the text and that a
  // bend does not stay behind in it.
  EXPECT_EQ(text.BuiltMesh()[0].position.y, plain[0].position.y);
}

}  // namespace
