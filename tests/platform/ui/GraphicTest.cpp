// Graphics: dirty marks and their weakly held callbacks, the built-in
// font's cells, and the canvas pass running mesh effects in order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Graphic;
using engine::Image;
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

// Rebuilds another graphic from inside its own graphic's rebuild, then adds a marker.
class RebuildsAnother : public engine::MeshEffect {
 public:
  Graphic* other = nullptr;
  void ModifyMesh(VertexStream& stream) override {
    if (other) other->Rebuild();
    stream.AddVertex(engine::CanvasVertex{});
  }
};

TEST(GraphicTest, ARebuildBegunInsideAnothersLeavesBothMeshesWhole) {
  testing_support::TestScene scene;
  SceneObject& inner = SceneObject::Create("Inner");
  Text& innerText = inner.Add<Text>();
  innerText.text = "C";
  SceneObject& outer = SceneObject::Create("Outer");
  Text& outerText = outer.Add<Text>();
  outerText.text = "AB";
  outer.Add<RebuildsAnother>().other = &innerText;
  outerText.Rebuild();
  EXPECT_EQ(outerText.BuiltMesh().size(), 13u);  // two cells and the marker
  EXPECT_EQ(innerText.BuiltMesh().size(), 6u);
  EXPECT_FLOAT_EQ(outerText.BuiltMesh()[6].position.x, outerText.BuiltMesh()[0].position.x + 14);
}

// Logs its object's name when its graphic is rebuilt, and marks the graphics
// in `marks` (once) as it does.
class RebuildLog : public engine::MeshEffect {
 public:
  RebuildLog(std::vector<std::string>& log) : log_(log) {}
  std::vector<Graphic*> marks;
  void ModifyMesh(VertexStream& /*stream*/) override {
    log_.push_back(Owner().Name());
    for (Graphic* g : std::exchange(marks, {})) g->SetVerticesDirty();
  }

 private:
  std::vector<std::string>& log_;
};

TEST(GraphicTest, TheCanvasPassRebuildsMarkedGraphicsInCreationOrderAndAMarkDuringItWaitsOnlyWhenEarlier) {
  testing_support::TestScene scene;
  std::vector<std::string> log;
  std::vector<Graphic*> g;
  std::vector<RebuildLog*> effects;
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    SceneObject& o = SceneObject::Create(name);
    g.push_back(&o.Add<engine::Image>());
    effects.push_back(&o.Add<RebuildLog>(log));
  }
  scene.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  const struct {
    std::vector<int> marked;       // before the frame, in this order
    int marker;                    // whose rebuild marks `marksDuring` (-1: none)
    std::vector<int> marksDuring;
    std::vector<std::string> frame, next;
  } cases[] = {
      {{3, 1}, -1, {}, {"B", "D"}, {}},
      {{1}, 1, {3, 0}, {"B", "D"}, {"A"}},  // D comes later: this frame; A earlier: the next
      {{2}, 2, {2}, {"C"}, {"C"}},          // marking itself while rebuilt: again next frame
      {{4, 4, 0}, -1, {}, {"A", "E"}, {}},  // marked twice, rebuilt once
  };
  for (const auto& c : cases) {
    for (int m : c.marked) g[m]->SetVerticesDirty();
    if (c.marker >= 0) {
      for (int m : c.marksDuring) effects[c.marker]->marks.push_back(g[m]);
    }
    log.clear();
    scene.Step();
    EXPECT_EQ(log, c.frame);
    log.clear();
    scene.Step();
    EXPECT_EQ(log, c.next);
  }
  // A marked graphic that is not live waits, however it comes back.
  g[1]->SetEnabled(false);
  g[1]->SetVerticesDirty();
  g[2]->Owner().Activate(false);
  g[2]->SetVerticesDirty();
  log.clear();
  scene.Step(3);
  EXPECT_TRUE(log.empty());
  g[2]->Owner().Activate(true);
  g[1]->SetEnabled(true);
  scene.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"B", "C"}));
}

TEST(GraphicTest, AMarkCallsTheCallbacksThereWereWhenItBegan) {
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Label");
  Image& image = object.Add<Image>();
  Holder& holder = object.Add<Holder>();
  std::vector<std::string> heard;
  int later = 0, runs = 0;
  image.RegisterDirtyCallback(Graphic::Mark::Vertices, holder, [&] {
    heard.push_back("first");
    if (++runs == 1) {
      image.UnregisterDirtyCallback(later);  // still heard in this mark, as it was there when it began
      image.RegisterDirtyCallback(Graphic::Mark::Vertices, holder, [&] { heard.push_back("added"); });
      image.SetMaterialDirty();  // a mark inside a mark
    }
  });
  image.RegisterDirtyCallback(Graphic::Mark::Material, holder, [&] { heard.push_back("material"); });
  later = image.RegisterDirtyCallback(Graphic::Mark::Vertices, holder, [&] { heard.push_back("later"); });
  image.SetVerticesDirty();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "material", "later"}));
  heard.clear();
  image.SetVerticesDirty();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

}  // namespace
