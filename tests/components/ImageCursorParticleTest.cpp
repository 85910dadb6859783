// Image flip-book, animated cursor (hardware, GUI and fixed), and particles
// and animations held back until StartSync or the Q key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/AnimCursor.h"
#include "components/AnimImage.h"
#include "components/ParticleAnimSync.h"
#include "platform/engine/AssetTable.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "platform/render/Cursor.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

constexpr double kStep = 1.0 / 16;  // three steps pass 0.15 s, two do not

// The image's sprite at frames 1, 4, 7, ... (each change falls on one of them).
std::vector<std::string> Flip(TestScene& scene, engine::Image& image, int changes) {
  // The first sample comes after one frame and the others three frames apart. With steps of 0.0625
  // s, three make 0.1875 s and pass one interval of 0.15 s, but never two.
  std::vector<std::string> shown;
  scene.Step(1, kStep);
  shown.push_back(image.sprite);
  for (int i = 0; i < changes; ++i) {
    scene.Step(3, kStep);
    // An unlooped flip-book destroys its object, and the image reference would then dangle, so
    // sampling stops first. The lookup is by name, so callers must name their object "flip".
    if (!SceneObject::Find("flip")) break;
    shown.push_back(image.sprite);
  }
  return shown;
}

// Sprites are named s0, s1 and so on, and are filled in before the first frame runs. The interval
// is left at the component's default, which the sampling in Flip relies on.
AnimImage& AddFlipBook(SceneObject& object, int sprites, bool loop) {
  auto& flip = object.Add<AnimImage>();
  for (int i = 0; i < sprites; ++i) flip.m_Images.push_back({"s" + std::to_string(i)});
  flip.m_isLoop = loop;
  return flip;
}

TEST(AnimImageTest, ThreeSpritesLoopShowingFirstTwiceAtStart) {
  TestScene scene;
  SceneObject& object = SceneObject::Create("flip");
  auto& image = object.Add<engine::Image>();
  AddFlipBook(object, 3, true);
  // The samples fall on frames 1, 4, 7, 10, 13, 16 and 19. The first interval shows s0 again
  // instead of moving on, so s0 stays for two intervals at the start but for one in later rounds.
  EXPECT_EQ(Flip(scene, image, 6), (std::vector<std::string>{"s0", "s0", "s1", "s2", "s0", "s1", "s2"}));
}

TEST(AnimImageTest, UnloopedDestroysObjectOneIntervalAfterLastSprite) {
  TestScene scene;
  SceneObject& object = SceneObject::Create("flip");
  auto& image = object.Add<engine::Image>();
  AddFlipBook(object, 2, false);
  EXPECT_EQ(Flip(scene, image, 2), (std::vector<std::string>{"s0", "s0", "s1"}));
  // Flip ended on frame 7 with s1 on show. Frames 8 and 9 add only 0.125 s, so the object is still
  // there; frame 10 completes the interval and removes it.
  scene.Step(2, kStep);
  EXPECT_NE(SceneObject::Find("flip"), nullptr);
  scene.Step(1, kStep);
  EXPECT_EQ(SceneObject::Find("flip"), nullptr);
}

TEST(AnimImageTest, WithoutImageDoesNothing) {
  TestScene scene;
  SceneObject& object = SceneObject::Create("flip");
  AddFlipBook(object, 2, false);
  // Twenty frames are twice what the same two sprites need to finish and destroy the object in the
  // test above, so its survival shows that the flip-book never ran.
  scene.Step(20, kStep);
  EXPECT_NE(SceneObject::Find("flip"), nullptr);
}

class AnimCursorTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both textures are 32 by 32, the size the drawn rectangle is later checked against.
    for (const char* name : {"c0", "c1"}) engine::AssetTable::Add({name, engine::AssetType::Texture, 32, 32, {}});
  }
  // The asset table is global, so it is emptied after each test. The scene is a local of the test
  // body and is already gone by then.
  void TearDown() override { engine::AssetTable::Clear(); }

  // An interval of 0 gives a fixed cursor. The software mode differs from the system's Auto, so a
  // test can tell whether the component has set the cursor.
  AnimCursor& AddCursor(float interval, bool gui) {
    auto& cursor = SceneObject::Create("cursor").Add<AnimCursor>();
    cursor.m_Cursors = {{"c0"}, {"c1"}};
    cursor.m_time = interval;
    cursor.IsGuiCursor = gui;
    cursor.m_CursorMode = engine::CursorMode::ForceSoftware;
    return cursor;
  }
};

TEST_F(AnimCursorTest, FixedCursorIsSetOnceEvenWithGuiFlag) {
  TestScene scene;
  AddCursor(0, true);
  // Ten frames with a single set show that a fixed cursor is not set again per frame, and the
  // empty draw list shows that the GUI flag has no effect on it.
  scene.Step(10, kStep);
  const engine::CursorState& state = engine::Cursor::Current();
  EXPECT_EQ(state.texture.name, "c0");
  EXPECT_EQ(state.mode, engine::CursorMode::ForceSoftware);
  EXPECT_EQ(state.sets, 1u);
  EXPECT_TRUE(engine::Gui::DrawList().empty());
}

// The hardware path and the GUI path change frames at the same rate; with the
// GUI flag the hardware cursor stays the system's default.
TEST_F(AnimCursorTest, GuiAndHardwarePathsChangeAtTheSameRate) {
  std::vector<std::string> paths[2];
  for (const bool gui : {false, true}) {
    // Each path gets a scene of its own, so the cursor and timing of the first run do not carry
    // over into the second.
    TestScene scene;
    AddCursor(0.15f, gui);
    for (int i = 0; i < 12; ++i) {
      scene.Step(1, kStep);
      const engine::CursorState& state = engine::Cursor::Current();
      if (gui) {
        EXPECT_TRUE(state.texture.name.empty());
        EXPECT_EQ(state.mode, engine::CursorMode::Auto);
        const auto drawn = engine::Gui::DrawList();
        // One entry is stored per frame, empty while nothing is drawn, so the two lists can be
        // compared index by index.
        paths[1].push_back(drawn.empty() ? "" : drawn.back().text);
      } else {
        // Until the component's first set, the mode is still the system's, so it is checked only
        // afterwards.
        if (state.sets > 0) {
          EXPECT_EQ(state.mode, engine::CursorMode::ForceSoftware);
        }
        paths[0].push_back(state.texture.name);
      }
    }
  }
  EXPECT_EQ(paths[0], paths[1]);
  // Two paths that never showed anything would also be equal, so two fixed points are checked:
  // index 3 is frame 4 and index 6 is frame 7, one interval later.
  EXPECT_EQ(paths[0][3], "c0");
  EXPECT_EQ(paths[0][6], "c1");
}

TEST_F(AnimCursorTest, GuiFrameDrawnAtPointerWithYRunningDown) {
  engine::AppSettings settings;
  settings.screenHeight = 720;
  TestScene scene(settings);
  // The interval is shorter than a step of 0.0625 s, so the cursor is due to change while the
  // three frames are drawn.
  AddCursor(0.05f, true);
  engine::Input::QueuePointer({100, 700});
  for (int frame = 0; frame < 3; ++frame) {  // drawn in every pass
    scene.Step(1, kStep);
    const auto drawn = engine::Gui::DrawList();
    ASSERT_EQ(drawn.size(), 1u) << "frame " << frame;
    EXPECT_EQ(drawn[0].kind, engine::GuiItem::Kind::Texture);
    const engine::GuiRect r = drawn[0].rect;
    // The pointer's y counts up from the bottom and the GUI's down from the top, so 700 on a
    // screen 720 high becomes 720 - 700 = 20.
    EXPECT_EQ(std::vector<float>({r.x, r.y, r.width, r.height}), std::vector<float>({100, 20, 32, 32}));
  }
}

TEST(ParticleAnimSyncTest, NothingStartsBeforeQOrStartSyncThenAllTogether) {
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Q key" : "StartSync");
    TestScene scene;
    SceneObject& root = SceneObject::Create("effects");
    SceneObject& child = SceneObject::Create("child", &root);
    auto& particles = child.Add<engine::ParticleSystem>();
    auto& animation = child.Add<engine::Animation>();
    animation.clips = {{"idle", 1, true, {}}};
    SceneObject& off = SceneObject::Create("off", &root);
    // It is switched off before the sync component exists, so its particle system is left out of
    // the lists and its emission is never turned off.
    off.Activate(false);
    auto& skipped = off.Add<engine::ParticleSystem>();
    auto& sync = root.Add<ParticleAnimSync>();
    // The scene runs for 1.25 s, long enough for particles or the animation to show if they were
    // not held back.
    scene.Step(20, kStep);
    EXPECT_EQ(particles.Emitted(), 0);
    EXPECT_FALSE(animation.IsPlaying());
    if (byKey) {
      engine::Input::QueueTap(engine::Key::Q);
    } else {
      sync.StartSync();
    }
    scene.Step(1, kStep);
    EXPECT_TRUE(particles.IsPlaying());
    EXPECT_TRUE(particles.emission);
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_TRUE(skipped.emission);  // inactive when the lists were taken
    // Another second of play proves that the particles really emit and are not merely marked as
    // playing.
    scene.Step(16, kStep);
    EXPECT_GT(particles.Emitted(), 0);
  }
}

}  // namespace
