// The input script: its steps replayed by frame and by time into the
// engine's input, and scripts that cannot be read.
#include "player/InputScript.h"

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Input.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Input;

// Replays a parsed script over nine frames, records what the engine's input reports after each
// one, and compares the records with the frames where the steps belong. A step keyed by frame
// lands on that frame, and a step keyed by seconds on the first frame whose time has reached it.
// Apply goes before Step, so that the step takes in what the script queued for the same frame.
TEST(InputScriptTest, StepsArriveAtTheirFrameOrTime) {
  testing_support::TestScene scene;
  player::InputReplay replay(player::ReadInputScript(*engine::json::Parse(R"([
      {"frame": 2, "pointer": [5, 6], "press": ["PointerLeft", "Q"]},
      {"frame": 3, "release": "PointerLeft", "scroll": -1.5},
      {"seconds": 0.25, "tap": "Escape", "screen": [800, 600]}])")));
  struct Seen {
    bool left, q, leftUp, escape;
    float wheel, x;
    int width;
  };
  std::vector<Seen> seen;
  for (int frame = 1; frame <= 9; ++frame) {
    replay.Apply(frame, frame / 30.0);
    scene.Step();
    seen.push_back({Input::WentDown(engine::PointerButton::Left), Input::IsHeld(engine::Key::Q),
                    Input::WentUp(engine::PointerButton::Left), Input::WentDown(engine::Key::Escape), Input::MouseWheel(),
                    Input::Pointer().x, engine::Application::ScreenWidth()});
  }
  // Frames count from 1 and the records from 0, so seen[1] is frame 2.
  EXPECT_TRUE(seen[1].left && seen[1].q && seen[1].x == 5);
  EXPECT_FALSE(seen[0].left || seen[2].left);
  // Only PointerLeft is released at frame 3, so Q stays held.
  EXPECT_TRUE(seen[2].leftUp && seen[2].wheel == -1.5f && seen[2].q);
  EXPECT_FALSE(seen[6].escape);  // 7/30 s < 0.25 s
  // Frame 8 is at 8/30 = 0.267 s, the first time past 0.25 s.
  EXPECT_TRUE(seen[7].escape && seen[7].width == 800);
  EXPECT_FALSE(seen[8].escape);
}

TEST(InputScriptTest, AScriptThatCannotBeReadNamesItsStep) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {R"({"frame": 1})", "\"input\": a list of steps expected"},
      {R"([{"tap": "Q"}])", "\"input\"[0]: a step needs \"frame\" or \"seconds\""},
      {R"([{"frame": 1, "seconds": 1}])", "\"input\"[0]: a step needs"},
      {R"([{"frame": 0}])", "\"input\"[0]: a step's frame is 1 or more"},
      {R"([{"frame": 1}, {"frame": 2, "press": "Shift"}])", "\"input\"[1]: \"Shift\" is not a key or a pointer button"},
      {R"([{"frame": 1, "pointer": [1]}])", "\"input\"[0]: \"pointer\": [x, y] expected"},
      {R"([{"frame": 1, "screen": [0, 10]}])", "\"input\"[0]: \"screen\": a positive size expected"},
  };
  // Messages are matched by their beginning, so a row may stop short of the full wording. Step
  // indexes count from 0: in the "Shift" row the first step is good and the error names [1].
  for (const auto& c : cases) {
    try {
      player::ReadInputScript(*engine::json::Parse(c.script));
      ADD_FAILURE() << c.script;
    } catch (const engine::FormatError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

}  // namespace
