// TestScene: an engine run on a virtual clock, with a temporary persistent
// folder, the log captured and not mirrored, and scripted frames. A test
// can step minutes of game time in a millisecond.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/testing/LogCapture.h"

namespace testing_support {

class TestScene {
 public:
  static constexpr double kFrameSeconds = 1.0 / 30.0;

  // `settings.persistentDataPath` is replaced by a fresh temporary folder.
  explicit TestScene(engine::AppSettings settings = {});
  ~TestScene();
  TestScene(const TestScene&) = delete;
  TestScene& operator=(const TestScene&) = delete;

  engine::Engine& GetEngine() { return *engine_; }
  engine::VirtualClock& Clock() { return clock_; }
  LogCapture& Logs() { return logs_; }
  const std::filesystem::path& PersistentPath() const { return folder_; }

  // Advances the clock by `frameSeconds`, then runs one frame; `frames` times.
  void Step(int frames = 1, double frameSeconds = kFrameSeconds);
  // Runs frames of `frameSeconds` until `seconds` of clock time have passed.
  void RunFor(double seconds, double frameSeconds = kFrameSeconds);

 private:
  std::filesystem::path folder_;
  LogCapture logs_;
  engine::VirtualClock clock_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
