// LoadingPanel: the terminal view of the bound loading screen — title, tip
// and error lines, both bars with their percentages, and any open dialog.
// It reads the launcher's bound loading screen by its node paths and prints a
// new frame of the panel only when something on it changed.
#pragma once

#include <cstdio>
#include <string>

namespace player {

class LoadingPanel {
 public:
  explicit LoadingPanel(std::FILE* out) : out_(out) {}
  // Redraws when the panel's content changed since the last draw.
  void Update();
  // The panel as it would be drawn now; empty while no loading screen is shown.
  static std::string Render();

 private:
  std::FILE* out_;
  std::string last_;
};

}  // namespace player
