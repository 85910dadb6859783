// The render kit showcase run by the player: the trace of every change the
// sheet, the scroll and the grid, the colour writer, the flip-book, the GUI
// cursor on a scripted pointer, the held particles and animation released
// by a scripted Q, and the action clip's receiver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/render-showcase/ShowcaseTrace.h"
#include "platform/engine/AssetTable.h"
#include "player/AppFolder.h"
#include "player/Player.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/TempDir.h"

namespace {

class RenderShowcaseTest : public testing::Test {
 protected:
  void SetUp() override {
    player::RegisterComponents();
    examples::RegisterRenderShowcase();
  }
  void TearDown() override { engine::AssetTable::Clear(); }

  // The "[showcase]" lines about `subject`, without the prefix.
  std::vector<std::string> Trace(const std::string& subject) const {
    std::vector<std::string> lines;
    const std::string prefix = "[showcase] " + subject + " ";
    for (const auto& e : logs.Entries()) {
      if (e.message.starts_with(prefix)) lines.push_back(e.message.substr(prefix.size()));
    }
    return lines;
  }

  testing_support::LogCapture logs;
};

TEST_F(RenderShowcaseTest, PlayerTracesEveryChange) {
  const char* source = std::getenv("STARTSHELL_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  testing_support::TempDir data;
  const player::AppFolder app = player::LoadAppFolder(std::filesystem::path(source) / "examples/render-showcase", data.Path());
  player::PlayerOptions options;
  options.clock = player::ClockMode::Virtual;
  options.fps = 16;  // frames of 1/16 s, exact in binary
  player::Player p(app, options);  // its input script: the pointer at frame 1, Q at frame 24
  for (int frame = 1; frame <= 40; ++frame) p.Step();
  EXPECT_EQ(Trace("Sheet offset"),
            (std::vector<std::string>{"(0, 0.5)", "(0.25, 0.5)", "(0.5, 0.5)", "(0.75, 0.5)", "(0, 0)", "(0.25, 0)",
                                      "(0.5, 0)", "(0.75, 0)", "(0, 0.5)", "(0.25, 0.5)", "(0.5, 0.5)", "(0.75, 0.5)",
                                      "(0, 0)", "(0.25, 0)"}));
  const std::vector<std::string> scroll = Trace("Scroll offset");
  ASSERT_GE(scroll.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(scroll.begin(), scroll.begin() + 6),
            (std::vector<std::string>{"(1, 0)", "(0.75, 0)", "(0.5, 0)", "(0.25, 0)", "(0, 0)", "(1, 0)"}));
  const std::vector<std::string> grid = Trace("Grid offset");
  ASSERT_GE(grid.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(grid.begin(), grid.begin() + 5),
            (std::vector<std::string>{"(0, 0.5)", "(0.5, 0.5)", "(0, 0)", "(0.5, 0)", "(0, 0.5)"}));
  EXPECT_EQ(Trace("Tinted colour"), (std::vector<std::string>{"(1, 0.5, 0, 1)"}));
  const std::vector<std::string> flip = Trace("Flip sprite");
  ASSERT_GE(flip.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(flip.begin(), flip.begin() + 4),
            (std::vector<std::string>{"flip0", "flip1", "flip2", "flip0"}));
  const std::vector<std::string> gui = Trace("gui");
  ASSERT_GE(gui.size(), 2u);
  EXPECT_EQ(gui[0], "cursor0 at (100, 20, 32, 32)");
  EXPECT_EQ(gui[1], "cursor1 at (100, 20, 32, 32)");
  EXPECT_EQ(Trace("cursor"), (std::vector<std::string>{"default"}));
  EXPECT_EQ(Trace("Sparks particles"), (std::vector<std::string>{"held", "emitting"}));
  EXPECT_EQ(Trace("Spin animation"), (std::vector<std::string>{"stopped", "playing"}));
  EXPECT_EQ(Trace("action"), (std::vector<std::string>{"started", "complete"}));
  EXPECT_EQ(logs.Count(" ^^^^^^^^^^  ActionStart "), 1);
  EXPECT_EQ(logs.Count("  ^^^^^^^^ ActionComplete"), 1);
}

}  // namespace
