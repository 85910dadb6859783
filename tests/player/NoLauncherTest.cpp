// An app whose scene holds no launcher (the two showcases): the player's run
// ends with a verdict of its own, in words, and exit code 0; there is no
// update to judge, so nothing timed out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "tests/testing/TempDir.h"

namespace {

class NoLauncherTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoLauncherTest, TheRunSaysTheSceneHasNoLauncherAndExitsZero) {
  const char* source = std::getenv("STARTSHELL_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  testing_support::TempDir temp;
  const std::filesystem::path out = temp.Path() / "out.txt";
  const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
  const std::string command = quoted(STARTSHELL_PLAYER_PATH) + " run " +
                              quoted((std::filesystem::path(source) / "examples" / GetParam()).string()) +
                              " --data " + quoted((temp.Path() / "data").string()) +
                              " --seconds 2 --fps 16 --no-panel > " + quoted(out.string()) + " 2>/dev/null";
  const int status = std::system(command.c_str());
  const std::string text = testing_support::ReadFile(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  // The clock is real: on a loaded machine the last frame can end a little after 2 s.
  EXPECT_TRUE(std::regex_search(text, std::regex("(^|\n)startshell: ran 2\\.[0-9]{2} s; the scene has no launcher\n$")))
      << text;
}

INSTANTIATE_TEST_SUITE_P(Showcases, NoLauncherTest, ::testing::Values("showcase", "render-showcase"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param[0] == 's' ? "Kit" : "Render"); });

}  // namespace
