// Rendering objects: shared materials from the asset table against a
// renderer's own copy, mesh copies, and the animation pass's timed events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "platform/render/Material.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::AssetEntry;
using engine::AssetTable;
using engine::AssetType;
using engine::Material;
using engine::SceneObject;
using testing_support::TestScene;

// Checks who sees a change to a rendering object: names resolve through a global asset table, a
// shared material is one object for its users, and an own copy replaces the shared one for a
// single component. The animation tests step the scene by fixed fractions of a second, so the
// number of events follows from clip length and event time. SetUp fills the table and TearDown
// empties it, because the table outlives the fixture.
class RenderObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    AssetTable::Add({"sheet", AssetType::Texture, 256, 128, {}});
    AssetTable::Add({"frame", AssetType::Sprite, 0, 0, "sheet"});
    AssetTable::Add({"glow", AssetType::Material, 0, 0, "sheet"});
  }
  void TearDown() override { AssetTable::Clear(); }
  TestScene scene;
};

TEST_F(RenderObjectsTest, TexturesAndSpritesComeFromTheAssetTable) {
  EXPECT_EQ(engine::SizeOf(engine::TextureName{"sheet"}), (engine::PixelSize{256, 128}));
  EXPECT_FALSE(engine::SizeOf(engine::TextureName{"missing"}));
  EXPECT_EQ(engine::TextureOf(engine::SpriteName{"frame"}).name, "sheet");
  EXPECT_TRUE(engine::TextureOf(engine::SpriteName{}).name.empty());
}

TEST_F(RenderObjectsTest, OwnCopyChangesOneRendererSharedChangesAll) {
  auto& a = SceneObject::Create("a").Add<engine::Renderer>();
  auto& b = SceneObject::Create("b").Add<engine::Renderer>();
  a.materials = {{"glow"}};
  b.materials = {{"glow"}};
  ASSERT_EQ(a.SharedMaterial(0), b.SharedMaterial(0));
  EXPECT_TRUE(a.SharedMaterial(0)->HasTexture(Material::kMainTexture));
  a.SharedMaterial(0)->color = {0, 0, 1, 1};
  EXPECT_EQ(b.ShownMaterial(0)->color.b, 1.0f);
  // The first call makes the copy; from then on a shows it while b, which never asked for one,
  // still shows the shared material.
  Material* own = a.OwnMaterial(0);
  EXPECT_EQ(own, a.OwnMaterial(0));  // made once
  own->SetTextureOffset(Material::kMainTexture, {0.5f, 0});
  EXPECT_EQ(a.ShownMaterial(0), own);
  EXPECT_EQ(b.ShownMaterial(0)->TextureOffset(Material::kMainTexture).x, 0.0f);
  EXPECT_EQ(a.OwnMaterial(3), nullptr);
}

TEST_F(RenderObjectsTest, OwnMeshCopiesTheSharedUvSet) {
  auto& filter = SceneObject::Create("m").Add<engine::MeshHolder>();
  filter.SharedMesh()->uv = {{0.25f, 0.5f}};
  // Writing through the own mesh must leave the shared 0.25 alone, so the uv list itself has to be
  // copied.
  filter.OwnMesh()->uv[0].x = 1;
  EXPECT_EQ(filter.SharedMesh()->uv[0].x, 0.25f);
  EXPECT_EQ(filter.ShownMesh()->uv[0].x, 1.0f);
}

std::vector<std::string>* g_events = nullptr;

// Records events, and what AfterFrame has seen by then.
class EventProbe : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override {
    static const auto table = engine::ReceiverTable().Receive("Hit", &EventProbe::Hit);
    return table;
  }
  void Hit() { g_events->push_back("Hit@" + std::to_string(engine::Time::FrameNumber())); }

 protected:
  void AfterFrame() override {
    // back() stops being a hit once "after" is added, so a hit gets one "after" however many
    // frames follow.
    if (!g_events->empty() && g_events->back().starts_with("Hit")) g_events->push_back("after");
  }
};

TEST_F(RenderObjectsTest, AnimationPassFiresEventsBeforeAfterFrame) {
  std::vector<std::string> events;
  g_events = &events;
  SceneObject& object = SceneObject::Create("anim");
  object.Add<EventProbe>();
  auto& animation = object.Add<engine::Animation>();
  animation.clips = {{"loop", 0.5f, true, {{0.25f, "Hit"}}}, {"once", 0.5f, false, {{0.5f, "Hit"}}}};
  // 16 steps of 1/16 s make 1 s: the 0.5 s loop passes 0.25 twice, giving two hits with an "after"
  // behind each, 4 entries.
  scene.Step(16, 1.0 / 16);  // two cycles of the looped default clip
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], "after");
  EXPECT_TRUE(animation.IsPlaying());
  events.clear();
  ASSERT_TRUE(animation.Play("once"));
  scene.Step(16, 1.0 / 16);
  EXPECT_EQ(events.size(), 2u);  // the event at the clip's end, once
  EXPECT_FALSE(animation.IsPlaying());
  EXPECT_FALSE(animation.Play("none"));
  // events is local to this test and the probe dereferences g_events without a null check, so no
  // frame may run with a probe alive after this.
  g_events = nullptr;
}

TEST_F(RenderObjectsTest, EventWithoutReceiverIsTheEngineError) {
  auto& animation = SceneObject::Create("anim").Add<engine::Animation>();
  // The event sits at time 0 of a clip that does not loop, so it comes up once and two frames log
  // one error.
  animation.clips = {{"c", 1, false, {{0, "Nobody"}}}};
  scene.Step(2, 1.0 / 16);
  EXPECT_EQ(scene.Logs().Count("\"Nobody\" has no receiver", engine::LogType::Error), 1);
}

}  // namespace
