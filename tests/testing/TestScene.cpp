/*
 * Builds an engine on a virtual clock over a fresh folder and drives it frame by frame, tearing
 * the engine down before the folder.
 */
#include "tests/testing/TestScene.h"

#include <unistd.h>

#include <atomic>

#include "platform/engine/Log.h"

namespace testing_support {
namespace {

std::filesystem::path MakeTempFolder() {
  // The pid separates test processes, the counter the scenes within one.
  static std::atomic<int> counter{0};
  const auto path = std::filesystem::temp_directory_path() /
                    ("startshell-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace

TestScene::TestScene(engine::AppSettings settings) : folder_(MakeTempFolder()) {
  engine::SetLogMirror(false);
  settings.persistentDataPath = folder_.string();
  if (settings.dataPath.empty()) settings.dataPath = (folder_ / "app.pkg").string();
  engine::Application::Configure(std::move(settings));
  engine::Application::SetSpawnProcesses(false);
  engine_ = std::make_unique<engine::Engine>(clock_);
}

TestScene::~TestScene() {
  engine_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void TestScene::Step(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) {
    clock_.Advance(frameSeconds);
    engine_->RunFrame();
  }
}

void TestScene::RunFor(double seconds, double frameSeconds) {
  // Half a frame of slack absorbs rounding in the summed times: from 0, RunFor(1.0, 0.25) ends at
  // 0.875, so it runs four frames and stops at 1.0.
  const double end = clock_.NowSeconds() + seconds - frameSeconds / 2;
  while (clock_.NowSeconds() < end) Step(1, frameSeconds);
}

}  // namespace testing_support
