// An app folder whose JSON files cannot be read: the player fails (exit 1)
// with an error that names the file, whatever the reader refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "tests/testing/TempDir.h"

namespace {

// Runs the player binary through the shell once per broken file, each time in a fresh temporary
// folder, and judges it only by its wait status and captured stderr.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(AppFolderErrorTest, EveryJsonFileThePlayerReadsNamesItsPathInItsError) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');  // deeper than the reader allows
  const struct {
    const char* file;
    std::string text;
  } cases[] = {
      {"scene.json", deep},
      {"scene.json", "{\"objects\": [}"},
      {"settings.json", deep},
      {"settings.json", "{\"fps\": }"},
  };
  for (const auto& c : cases) {
    // Cut to 20 characters, since the deep text is 10000 long.
    SCOPED_TRACE(std::string(c.file) + " " + c.text.substr(0, 20));
    testing_support::TempDir temp;
    const std::filesystem::path app = temp.Path() / "app";
    std::filesystem::create_directories(app);
    Write(app / "scene.json", "{\"objects\": []}");
    // The stream truncates, so a scene.json case replaces the valid scene just written, while a
    // settings.json case keeps it and leaves the settings as the only broken file.
    Write(app / c.file, c.text);
    const std::filesystem::path err = temp.Path() / "err.txt";
    const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    const std::string command = quoted(STARTSHELL_PLAYER_PATH) + " run " + quoted(app.string()) + " --data " +
                                quoted((temp.Path() / "data").string()) + " --seconds 0.1 --no-panel > /dev/null 2> " +
                                quoted(err.string());
    const int status = std::system(command.c_str());
    const std::string text = testing_support::ReadFile(err);
    // The exit code means something only after a normal exit. A crash shows up as a signal here,
    // or as a shell code such as 139 (128 + 11) that fails the next check.
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_NE(text.find("[" + (app / c.file).string() + "]"), std::string::npos) << text;
  }
}

}  // namespace
