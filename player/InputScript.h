// InputScript: input that the player replays into engine::Input, from the
// "input" member of settings.json: a list of steps, each at a frame
// ("frame": 1 is the first) or at a clock time ("seconds"), with any of
//
//   "pointer": [x, y]           the pointer, in screen pixels from the bottom left
//   "press" / "release" / "tap": a key ("Escape", "Q", ...) or a pointer
//                               button ("PointerLeft", "PointerRight", "PointerMiddle"),
//                               or a list of them
//   "scroll": 1.5               the wheel
//   "screen": [width, height]   the screen size
//
// Steps are applied before the frame they are due at, in list order.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/json/Json.h"

namespace player {

struct InputStep {
  int frame = 0;         // 0: by time
  double seconds = -1;   // -1: by frame
  bool hasPointer = false;
  engine::PointerPosition pointer;
  std::vector<std::string> press;
  std::vector<std::string> release;
  std::vector<std::string> tap;
  bool hasScroll = false;
  float scroll = 0;
  int screenWidth = 0;  // 0: unchanged
  int screenHeight = 0;
};

struct InputScript {
  std::vector<InputStep> steps;
};

// Reads the "input" member; FormatError naming the step and the reason.
InputScript ReadInputScript(const engine::json::Node& node);

// Replays a script: Apply(frame, seconds) before each frame.
class InputReplay {
 public:
  explicit InputReplay(InputScript script) : script_(std::move(script)), done_(script_.steps.size(), false) {}
  // Applies every step due at `frame` (1: the first) or by `seconds` of clock time.
  void Apply(int frame, double seconds);

 private:
  InputScript script_;
  std::vector<bool> done_;
};

}  // namespace player
