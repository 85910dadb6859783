// Graphics: dirty marks and their weakly held callbacks, the built-in
// font's cells, and the canvas pass running mesh effects in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Graphic;
using engine::SceneObject;
using engine::Text;
using engine::VertexStream;

class Holder : public engine::Behaviour {};

// Appends a marker vertex so that the effects' order shows in the stream.
class Marker : public engine::MeshEffect {
 public:
  explicit Marker(float mark) : mark_(mark) {}
  void ModifyMesh(VertexStream& stream) override {
    if (!IsActive()) return;
    engine::CanvasVertex v;
    v.position.z = mark_;
    stream.AddVertex(v);
  }

 private:
  float mark_;
};

TEST(GraphicTest, MarksRunTheirCallbacksWhileTheHolderLivesAndUnchangedValuesMarkNothing) {
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Label");
  Text& text = object.Add<Text>();
  Holder& holder = object.Add<Holder>();
  std::vector<std::string> heard;
  text.RegisterDirtyCallback(Graphic::Mark::Vertices, holder, [&] { heard.push_back("vertices"); });
  text.RegisterDirtyCallback(Graphic::Mark::Material, holder, [&] { heard.push_back("material"); });
  scene.Step();
  heard.clear();
  text.SetColor(engine::Color{1, 1, 1, 1});  // unchanged
  text.SetText("");                          // unchanged
  EXPECT_TRUE(heard.empty());
  text.SetColor(engine::Color{1, 0, 0, 1});
  text.SetText("hi");
  text.SetFontSize(20);
  EXPECT_EQ(heard, (std::vector<std::string>{"vertices", "vertices", "material", "vertices"}));
  heard.clear();
  holder.SetEnabled(false);  // a disabled holder still hears
  text.SetMaterial("outline");
  EXPECT_EQ(heard, std::vector<std::string>{"material"});
  engine::Component::Destroy(holder);
  scene.Step();
  heard.clear();
  text.SetMaterial("plain");
  EXPECT_TRUE(heard.empty());
}

TEST(GraphicTest, TheBuiltInFontDrawsSquareCellsALineApartAlignedInTheRectangle) {
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Label");
  auto& layout = object.Add<engine::RectLayout>();
  layout.sizeDelta = {100, 40};
  Text& text = object.Add<Text>();
  text.fontSize = 10;
  text.text = "AB\nC";  // written directly, as the loading screen does
  const struct {
    engine::TextAnchor alignment;
    float firstLeft, firstTop, lastLeft;
  } cases[] = {
      {engine::TextAnchor::UpperLeft, -50, 20, -50},
      {engine::TextAnchor::MiddleCenter, -10, 10, -5},
      {engine::TextAnchor::LowerRight, 30, 0, 40},
  };
  for (const auto& c : cases) {
    text.SetAlignment(c.alignment);
    scene.Step();
    const auto& mesh = text.BuiltMesh();
    ASSERT_EQ(mesh.size(), 18u);
    // (top-left, top-right, bottom-right), (bottom-right, bottom-left, top-left)
    const float want[6][2] = {{0, 0}, {10, 0}, {10, -10}, {10, -10}, {0, -10}, {0, 0}};
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(mesh[k].position.x, c.firstLeft + want[k][0]);
      EXPECT_FLOAT_EQ(mesh[k].position.y, c.firstTop + want[k][1]);
    }
    EXPECT_FLOAT_EQ(mesh[12].position.x, c.lastLeft);
    EXPECT_FLOAT_EQ(mesh[12].position.y, c.firstTop - 10);
  }
}

TEST(GraphicTest, TheCanvasPassRunsEffectsInComponentOrderAndTogglingAnEffectRebuilds) {
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Label");
  Text& text = object.Add<Text>();
  text.text = "A";
  object.Add<Marker>(1.0f);
  Marker& second = object.Add<Marker>(2.0f);
  scene.Step();
  ASSERT_EQ(text.BuiltMesh().size(), 8u);
  EXPECT_EQ(text.BuiltMesh()[6].position.z, 1.0f);
  EXPECT_EQ(text.BuiltMesh()[7].position.z, 2.0f);
  second.SetEnabled(false);
  EXPECT_TRUE(text.IsVerticesDirty());
  scene.Step();
  EXPECT_EQ(text.BuiltMesh().size(), 7u);
  object.Activate(false);
  text.text = "AB";
  scene.Step();
  EXPECT_EQ(text.BuiltMesh().size(), 7u) << "an inactive graphic waits";
  object.Activate(true);
  scene.Step();
  EXPECT_EQ(text.BuiltMesh().size(), 13u);
}

}  // namespace
