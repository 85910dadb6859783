// Texture animation: sheet frames both ways (and the cycle length of sheets
// whose tile size is not exact in binary), the uv remap, grid and scroll
// flip-books, the delay, and the colour writer on shared materials.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "components/MatColorAni.h"
#include "components/SpriteAnimation.h"
#include "components/UVRotate.h"
#include "components/UvAnimation.h"
#include "components/UvRemap.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/Renderer.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Material;
using engine::Renderer;
using engine::SceneObject;
using engine::Vector2;
using testing_support::TestScene;

// Runs texture animations frame by frame and reads back the offsets, scales, uvs and colours they
// leave on materials and meshes. AddRenderer gives an object shared materials of its own, and
// SheetOffsets and MakeUv set up a sheet or a flip-book on top of it. Several tests also check
// which copy was written: the sheet and the uv rotation change the renderer's or holder's own copy
// and leave the shared one alone, while the colour writer changes the shared material. Fields have
// to be set before the first frame, or for UvAnimation before activation, because they are read
// then.
constexpr double kStep = 1.0 / 16;  // exact in binary

// Compared exactly, without a tolerance, so expected values must be computed in float the same way
// as the offsets they are held against.
struct Offset {
  float u;
  float v;
  friend bool operator==(const Offset&, const Offset&) = default;
};

std::ostream& operator<<(std::ostream& out, const Offset& o) { return out << "(" << o.u << ", " << o.v << ")"; }

Offset MainOffset(Material* m) {
  const Vector2 o = m->TextureOffset(Material::kMainTexture);
  return {o.x, o.y};
}

// A renderer with `count` shared materials of its own.
Renderer& AddRenderer(SceneObject& object, int count = 1) {
  auto& renderer = object.Add<Renderer>();
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < count; ++i) materials.push_back(std::make_shared<Material>());
  renderer.SetSharedMaterials(std::move(materials));
  return renderer;
}

// The sheet's offsets, one per frame change: FPS 10 at 1/16 s steps a frame every second engine frame.
std::vector<Offset> SheetOffsets(int x, int y, bool reverse, int frames) {
  TestScene scene;
  SceneObject& object = SceneObject::Create("sheet");
  Renderer& renderer = AddRenderer(object);
  auto& sheet = object.Add<SpriteAnimation>();
  sheet.x = x;
  sheet.y = y;
  sheet.FPS = 10;
  sheet.reverse = reverse;
  std::vector<Offset> seen;
  for (int i = 0; i < frames; ++i) {
    scene.Step(1, kStep);
    // Read after the first of the two engine frames. A frame lasts 0.1 s, and two steps make 0.125
    // s, so each pass sees one new frame. This works only because the time left over is dropped:
    // carried on, it would add an extra frame within a few passes.
    seen.push_back(MainOffset(renderer.OwnMaterial(0)));
    scene.Step(1, kStep);
  }
  return seen;
}

TEST(SpriteAnimationTest, FourByTwoSheetBothWays) {
  // Tiles are 0.25 wide and 0.5 high. v starts at 0.5 because the top row comes first and v grows
  // upwards; the ninth entry is the wrap to the start.
  const std::vector<Offset> forwards{{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0},
                                     {0.25f, 0}, {0.5f, 0},    {0.75f, 0},   {0, 0.5f}};
  EXPECT_EQ(SheetOffsets(4, 2, false, 9), forwards);
  const std::vector<Offset> backwards{{0.75f, 0}, {0.5f, 0},    {0.25f, 0},   {0, 0},      {0.75f, 0.5f},
                                      {0.5f, 0.5f}, {0.25f, 0.5f}, {0, 0.5f}, {0.75f, 0}};
  EXPECT_EQ(SheetOffsets(4, 2, true, 9), backwards);
}

// Sheets whose tile size is inexact in float: every cycle holds exactly x × y
// frames, each on the sheet, in reading order (or its reverse).
TEST(SpriteAnimationTest, EverySheetCyclesInColumnsTimesRows) {
  struct Case {
    int x, y;
    bool reverse;
  };
  for (const Case c : {Case{1, 5, false}, Case{1, 7, false}, Case{12, 1, false}, Case{12, 5, false},
                       Case{5, 1, true}, Case{7, 1, true}, Case{9, 2, true}, Case{3, 5, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << " x " << c.y << (c.reverse ? " reverse" : ""));
    const int cycle = c.x * c.y;
    // Two whole cycles and one more frame, so that a cycle one frame too long or too short shows
    // up at either wrap.
    const std::vector<Offset> seen = SheetOffsets(c.x, c.y, c.reverse, 2 * cycle + 1);
    const float w = 1.0f / static_cast<float>(c.x);
    const float h = 1.0f / static_cast<float>(c.y);
    for (int i = 0; i < 2 * cycle + 1; ++i) {
      int frame = i % cycle;
      // For 3 × 5 in reverse the cycle is 15, so change 0 is frame 14: column 2, row 4, offset (2
      // × w, 0).
      if (c.reverse) frame = cycle - 1 - frame;
      const int column = frame % c.x;
      const int row = frame / c.x;
      // Each offset is a whole number times the tile size. One built up by repeated adding could
      // drift in float and fail this exact comparison.
      ASSERT_EQ(seen[static_cast<std::size_t>(i)],
                (Offset{static_cast<float>(column) * w, static_cast<float>(c.y - 1 - row) * h}))
          << "change " << i;
    }
  }
}

TEST(SpriteAnimationTest, AnimatesOwnCopyOfChosenOrFirstMaterial) {
  // Only 1 is a valid index for two materials; 5 and −1 fall back to material 0.
  for (const int id : {1, 5, -1}) {
    SCOPED_TRACE(id);
    TestScene scene;
    SceneObject& object = SceneObject::Create("sheet");
    Renderer& renderer = AddRenderer(object, 2);
    SceneObject& other = SceneObject::Create("other");
    Renderer& sharing = other.Add<Renderer>();
    // The deleter does nothing because the first renderer already owns this material; a normal one
    // would delete it twice. The second renderer therefore does not keep it alive.
    sharing.SetSharedMaterials({std::shared_ptr<Material>(renderer.SharedMaterial(0), [](Material*) {})});
    auto& sheet = object.Add<SpriteAnimation>();
    sheet.x = 4;
    sheet.y = 2;
    sheet.materialID = id;
    scene.Step(1, kStep);
    const std::size_t animated = id == 1 ? 1 : 0;
    EXPECT_EQ(renderer.ShownMaterial(animated)->TextureScale(Material::kMainTexture).x, 0.25f);
    EXPECT_NE(renderer.ShownMaterial(animated), renderer.SharedMaterial(animated));
    EXPECT_EQ(renderer.SharedMaterial(animated)->TextureScale(Material::kMainTexture).x, 1.0f);
    EXPECT_EQ(sharing.ShownMaterial(0)->TextureScale(Material::kMainTexture).x, 1.0f);
  }
}

TEST(SpriteAnimationTest, SheetWithoutTilesStaysInert) {
  TestScene scene;
  SceneObject& object = SceneObject::Create("sheet");
  Renderer& renderer = AddRenderer(object);
  object.Add<SpriteAnimation>().x = 0;
  scene.Step(3, kStep);
  // With no columns there is no tile size to compute. The shown material still being the shared
  // one proves that not even an own copy was made.
  EXPECT_EQ(renderer.ShownMaterial(0), renderer.SharedMaterial(0));
}

TEST(UvRemapTest, RemapsEachMode) {
  using uvremap::Mode;
  // From (u, v), E90 gives (v, u), E180 gives (1 − u, 1 − v) and E270 gives (1 − v, 1 − u). The
  // point (0.2, 0.7) gives a different result in each mode.
  const std::vector<std::pair<Mode, Offset>> cases{
      {Mode::ENull, {0.2f, 0.7f}}, {Mode::E90, {0.7f, 0.2f}}, {Mode::E180, {0.8f, 0.3f}}, {Mode::E270, {0.3f, 0.8f}}};
  for (const auto& [mode, expected] : cases) {
    const Vector2 r = uvremap::Remap({0.2f, 0.7f}, mode);
    EXPECT_FLOAT_EQ(r.x, expected.u);
    EXPECT_FLOAT_EQ(r.y, expected.v);
  }
}

TEST(UvRemapTest, UvRotateRemapsOwnMeshOnceOnFirstFrame) {
  TestScene scene;
  SceneObject& object = SceneObject::Create("quad");
  auto& filter = object.Add<engine::MeshHolder>();
  filter.SharedMesh()->uv = {{0.2f, 0.7f}};
  auto& rotate = object.Add<UVRotate>();
  rotate.mode = UVRotate::RotationMode::E90;
  scene.Step(1, kStep);
  // Changing the mode after the first frame must have no effect. A second remap of (0.7, 0.2) by
  // E180 would give (0.3, 0.8).
  rotate.mode = UVRotate::RotationMode::E180;
  scene.Step(2, kStep);
  EXPECT_FLOAT_EQ(filter.ShownMesh()->uv[0].x, 0.7f);
  EXPECT_FLOAT_EQ(filter.ShownMesh()->uv[0].y, 0.2f);
  EXPECT_FLOAT_EQ(filter.SharedMesh()->uv[0].x, 0.2f);
}

// The scene sits behind a pointer so that a run can be returned by value while the scene stays at
// one address; the two raw pointers are valid only as long as it lives.
struct UvRun {
  std::unique_ptr<TestScene> scene = std::make_unique<TestScene>();
  Renderer* renderer = nullptr;
  UvAnimation* animation = nullptr;

  Offset Next() {
    scene->Step(1, kStep);
    return MainOffset(renderer->OwnMaterial(0));
  }
};

UvRun MakeUv(int tiles, UvAnimation::PlayMode mode, float delay = 0) {
  UvRun run;
  SceneObject& object = SceneObject::Create("uv", nullptr);
  run.renderer = &AddRenderer(object);
  // Fields are set before the component exists on an active object, as a template sets them.
  object.Activate(false);
  run.animation = &object.Add<UvAnimation>();
  run.animation->uvAnimationTileX = tiles;
  run.animation->uvAnimationTileY = tiles;
  run.animation->playMode = mode;
  run.animation->delay = delay;
  object.Activate(true);
  return run;
}

TEST(UvAnimationTest, FourByFourOnceAtTenFps) {
  // 16 tiles at 0.1 s each: frame 23 is at 1.4375 s on tile 14, and frame 24 at 1.5 s on tile 15,
  // column 3 of the bottom row. The run counts as finished as soon as the last tile shows, and the
  // texture moves aside one frame later.
  UvRun run = MakeUv(4, UvAnimation::PlayMode::Once);
  for (int frame = 1; frame < 24; ++frame) {
    run.Next();
    ASSERT_FALSE(run.animation->IsFinished()) << "frame " << frame;
  }
  EXPECT_EQ(run.Next(), (Offset{0.75f, 0}));  // frame 24: 1.5 s, tile 15
  EXPECT_TRUE(run.animation->IsFinished());
  EXPECT_EQ(run.Next(), (Offset{-1, 0}));
  EXPECT_EQ(run.Next(), (Offset{-1, 0}));
}

// Each frame lowers u by 0.03 from 1. After 33 steps it is 0.01, and the next would be −0.02, so u
// returns to 1. Loop then goes on to 0.97, while Once shows that 1 for a frame and moves the
// texture aside.
TEST(UvAnimationTest, OneTileScrollsLoopedAndOnce) {
  for (const auto mode : {UvAnimation::PlayMode::Loop, UvAnimation::PlayMode::Once}) {
    UvRun run = MakeUv(1, mode);
    std::vector<float> u;
    for (int i = 0; i < 36; ++i) u.push_back(run.Next().u);
    EXPECT_EQ(u[0], 1.0f);
    EXPECT_FLOAT_EQ(u[1], 0.97f);
    EXPECT_FLOAT_EQ(u[2], 0.94f);
    // A tolerance is needed since 33 subtractions in float add up their rounding errors.
    EXPECT_NEAR(u[33], 0.01f, 1e-5f);  // the last step at or above 0
    EXPECT_EQ(u[34], 1.0f);            // the step fell below 0: back at 1
    if (mode == UvAnimation::PlayMode::Loop) {
      EXPECT_FLOAT_EQ(u[35], 0.97f);
    } else {
      EXPECT_EQ(u[35], -1.0f);
    }
  }
}

TEST(UvAnimationTest, DelayMovesTextureAsideThenGridStartsLate) {
  UvRun run = MakeUv(4, UvAnimation::PlayMode::Loop, 0.5f);
  // No frame has run yet, so the move aside must already happen on activation.
  EXPECT_EQ(MainOffset(run.renderer->OwnMaterial(0)), (Offset{-1, 0}));
  // 8 frames of 1/16 s are exactly 0.5 s. A step that is inexact in binary could leave a tiny rest
  // of the delay and start the grid a frame late.
  for (int frame = 1; frame < 8; ++frame) ASSERT_EQ(run.Next(), (Offset{-1, 0})) << "frame " << frame;
  EXPECT_EQ(run.Next(), (Offset{0, 0.75f}));  // frame 8: remaining delay 0, grid time 0
  run.Next();
  EXPECT_EQ(run.Next(), (Offset{0.25f, 0.75f}));  // frame 10: 0.125 s of grid time
}

TEST(MatColorAniTest, WritesMainOrNamedColourIntoSharedMaterials) {
  for (const char* name : {"", "ab", "_ab", "_TintColor"}) {
    SCOPED_TRACE(name);
    TestScene scene;
    SceneObject& object = SceneObject::Create("writer");
    SceneObject& shown = SceneObject::Create("shown");
    Renderer& renderer = AddRenderer(shown);
    auto& writer = object.Add<vq::MatColorAni>();
    writer._name = name;
    writer._color = {0.25f, 0.5f, 0.75f, 1};
    // The empty reference comes first, so the writer has to skip it and still reach the real
    // renderer.
    writer.renders = {engine::Ref<Renderer>(), engine::Ref<Renderer>(renderer)};
    scene.Step(1, kStep);
    Material* shared = renderer.SharedMaterial(0);
    // A name needs more than two characters to be used: "ab" writes the main colour, "_ab" a named
    // one. In the named case the main colour keeps its green of 1.
    const bool named = std::string(name).size() > 2;
    EXPECT_EQ(shared->HasColor(name), named);
    EXPECT_EQ(shared->color.g, named ? 1.0f : 0.5f);
    if (named) {
      EXPECT_EQ(shared->GetColor(name).b, 0.75f);
    }
  }
}

}  // namespace
