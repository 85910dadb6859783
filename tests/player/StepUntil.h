// Stepping a player frame by frame until a condition holds, for tests that
// drive a real-clock player against a loopback server.
#pragma once

#include <functional>

#include "platform/net/NetService.h"
#include "player/Player.h"

namespace testing_support {

// Steps `p` until `done` holds, letting network data arrive between frames;
// false when it never held within `maxFrames`.
inline bool StepUntil(player::Player& p, const std::function<bool()>& done, int maxFrames = 3000) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (auto* net = p.GetEngine().FindService<engine::net::NetService>()) net->Wait(5);
    p.Step();
    if (done()) return true;
  }
  return false;
}

}  // namespace testing_support
