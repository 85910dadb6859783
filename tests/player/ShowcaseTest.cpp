// The kit's showcase app run by the player: the arc's vertices, the pages
// of the list under a drag, the collider hooks from pointer input, the
// aspect placement across a screen-size change, and the delayed object.
#include <gtest/gtest.h>

#include <string>

#include "examples/Showcase.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Text.h"
#include "player/AppFolder.h"
#include "player/Player.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/TempDir.h"

namespace {

using engine::Input;
using engine::PointerButton;
using engine::SceneObject;

// The showcase app; without its input script unless `scripted`, so that a
// test can queue its own input.
player::AppFolder Showcase(const std::filesystem::path& data, bool scripted) {
  // Registration comes before the folder is loaded here, and both are done before the player
  // exists, since this function runs inside the initialiser of ShowcaseRun's player member.
  examples::RegisterShowcase();
  player::AppFolder app = player::LoadAppFolder(examples::ShowcaseFolder(), data);
  // Clearing the input leaves the app as loaded in other respects; events then come just from the
  // Queue calls a test makes itself.
  if (!scripted) app.input = {};
  return app;
}

// Member order matters: temp and logs are declared before player, so the folder exists when its
// path is passed on and the capture is already listening while the player is built. On destruction
// the player goes first, while both are still there.
struct ShowcaseRun {
  explicit ShowcaseRun(bool scripted = false) : player(Showcase(temp.Path(), scripted), Options()) {}
  static player::PlayerOptions Options() {
    player::PlayerOptions o;
    o.clock = player::ClockMode::Virtual;
    o.fps = 16;  // frames of 1/16 s, exact in binary
    return o;
  }
  // With 16 frames to the second, Step(16) moves the virtual clock on by one second, whatever the
  // real time taken.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step();
  }
  testing_support::TempDir temp;
  testing_support::LogCapture logs;
  player::Player player;
};

TEST(ShowcaseTest, ItsInputScriptReachesTheCrateTheListAndTheAspectPlacement) {
  ShowcaseRun run(true);
  // 32 frames are 2 s of virtual time, the span in which the script has to produce all the lines
  // below.
  run.Step(32);
  for (const char* line : {"[Crate] OnHoverEntered", "[Crate] OnPressed", "[Crate] OnClicked",
                           "[Mover] OnOverlapBegin Crate", "page 1 shown", "page 2 filled with items 8 to 9",
                           "page 0 shown"}) {
    // At least once, in whatever order: the script may trigger a line repeatedly, unlike the tests
    // with their own input, which expect exact counts.
    EXPECT_GE(run.logs.Count(std::string("SHOWCASE: ") + line), 1) << line << "\n" << run.logs.Dump();
  }
  EXPECT_EQ(run.player.Report().errors, 0) << run.logs.Dump();
  EXPECT_NEAR(SceneObject::Find("Coin")->GetTransform().Position().x, 3.375f, 1e-5f) << "placed for 2:1";
  EXPECT_EQ(SceneObject::Find("Canvas/Digits")->GetTransform().CountChildren(), 4u) << "the template and 1, 2, 7";
}

TEST(ShowcaseTest, TheArcBendsABCDAsTheWorkedExample) {
  ShowcaseRun run;
  run.Step(2);
  const auto* text = SceneObject::Find("Canvas/Arc")->Get<engine::Text>();
  // Four characters of six vertices each. This has to be an assertion that stops the test, because
  // the loop below indexes the mesh up to vertex 18.
  ASSERT_EQ(text->BuiltMesh().size(), 24u);
  // The characters are 20 wide with centres at x = -30, -10, 10 and 30. Both tables follow from a
  // factor of 0.26: the lift is -0.26 times the distance from the middle, the turn in degrees
  // -0.26 times the signed centre. For A that gives -7.8 and 7.8, for C -2.6 and -2.6.
  const float lifts[] = {-7.8f, -2.6f, -2.6f, -7.8f}, turns[] = {7.8f, 2.6f, -2.6f, -7.8f};
  for (int c = 0; c < 4; ++c) {
    const float left = -40.0f + 20.0f * static_cast<float>(c);
    // The pivot is the character's centre after the lift. For A, left is -40, so the pivot is
    // (-30, 2.2) and the lifted corner (-40, 12.2); the offset (-10, 10) is what gets turned by
    // 7.8 degrees.
    const engine::Vector3 pivot{left + 10, 10 + lifts[c], 0};
    const engine::Vector3 topLeft{left, 20 + lifts[c], 0};
    const engine::Vector3 want = pivot + engine::Quaternion::AngleAxis(turns[c], {0, 0, 1}) * (topLeft - pivot);
    // Index 6 * c is the first vertex of character c, expected to be its top left corner; the
    // other five are not compared.
    EXPECT_NEAR(text->BuiltMesh()[6 * c].position.x, want.x, 1e-5f) << c;
    EXPECT_NEAR(text->BuiltMesh()[6 * c].position.y, want.y, 1e-5f) << c;
  }
}

TEST(ShowcaseTest, TheListFillsItsPagesAndADragUpShowsTheNextPage) {
  ShowcaseRun run;
  run.Step(6);  // 0.375 s: the delayed fill of page 1 is done
  EXPECT_EQ(run.logs.Count("SHOWCASE: page 0 filled with items 0 to 3"), 1);
  EXPECT_EQ(run.logs.Count("SHOWCASE: page 1 filled with items 4 to 7"), 1);
  Input::QueuePointer({250, 500});
  Input::QueuePress(PointerButton::Left);
  run.Step();
  // The pointer climbs from 500 to 600 in five moves of 20, one per frame, with the button held,
  // so that the list sees a drag in progress instead of a single jump.
  for (float y = 520; y <= 600; y += 20) {
    Input::QueuePointer({250, y});
    run.Step();
  }
  Input::QueueRelease(PointerButton::Left);
  run.Step();
  EXPECT_EQ(run.logs.Count("SHOWCASE: page 1 shown"), 1) << run.logs.Dump();
  // Another 0.375 s, as at the start, for the fill that follows the page change. Ten items at four
  // a page leave two for page 2, hence items 8 to 9.
  run.Step(6);
  EXPECT_EQ(run.logs.Count("SHOWCASE: page 2 filled with items 8 to 9"), 1);
}

TEST(ShowcaseTest, PointerInputOnTheCrateReachesItsReceiverAndTheOverlapBothObjects) {
  ShowcaseRun run;
  Input::QueuePointer({960, 540});  // the screen's centre: the ray runs into the crate
  run.Step();
  // Hover, press and release are given a frame each, so that each stage is handled before the next
  // one is queued.
  Input::QueuePress(PointerButton::Left);
  run.Step();
  Input::QueueRelease(PointerButton::Left);
  run.Step();
  for (const char* line : {"[Crate] OnStarted", "[Crate] OnHoverEntered", "[Crate] OnPressed",
                           "[Crate] OnPressReleased", "[Crate] OnClicked", "[Crate] OnOverlapBegin Mover",
                           "[Mover] OnOverlapBegin Crate"}) {
    EXPECT_EQ(run.logs.Count(std::string("SHOWCASE: ") + line), 1) << line << "\n" << run.logs.Dump();
  }
}

TEST(ShowcaseTest, TheCoinFollowsTheAspectTheBubbleItsTextAndTheLateObjectShowsAfterASecond) {
  ShowcaseRun run;
  run.Step();
  SceneObject* late = run.player.GetEngine().GetScene().Find("Late");
  EXPECT_EQ(late, nullptr) << "hidden at its first frame";
  // 2000 by 1000 is the 2:1 shape for which the scripted test expects the same x of 3.375. The
  // size changes between two frames, and a single further step has to be enough for the coin to
  // move.
  engine::Application::MutableSettings().screenWidth = 2000;
  engine::Application::MutableSettings().screenHeight = 1000;
  run.Step();
  EXPECT_NEAR(SceneObject::Find("Coin")->GetTransform().Position().x, 3.375f, 1e-5f);
  EXPECT_FLOAT_EQ(SceneObject::Find("Canvas/showTalk/Talk/bg")->Get<engine::RectLayout>()->sizeDelta.x, 280);
  // Together with the two steps above this makes 17 frames, or 1.0625 s, just past the second
  // after which the object shows.
  run.Step(15);
  EXPECT_NE(SceneObject::Find("Late"), nullptr);
}

}  // namespace
