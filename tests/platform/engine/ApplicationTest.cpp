// Application services and the engine log.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "tests/testing/TestScene.h"

namespace {

using testing_support::TestScene;

TEST(ApplicationTest, QuitTakesACancelAndProcessStartsAreRecorded) {
  TestScene scene;
  engine::Application::RequestQuit();
  EXPECT_TRUE(engine::Application::QuitRequested());
  engine::Application::CancelQuitRequest();
  EXPECT_FALSE(engine::Application::QuitRequested());
  EXPECT_EQ(engine::Application::CancelQuitRequestCount(), 1);

  engine::Application::SetSpawnProcesses(true);
  EXPECT_TRUE(engine::Application::StartProcess({"/bin/true", "a b", "/"}));
  EXPECT_FALSE(engine::Application::StartProcess({"/no/such/program", "", ""}));
  engine::Application::SetSpawnProcesses(false);
  EXPECT_EQ(scene.Logs().Count("[/no/such/program] cannot start process", engine::LogType::Error), 1);
  ASSERT_EQ(engine::Application::StartedProcesses().size(), 2u);
  EXPECT_EQ(engine::Application::StartedProcesses()[0].arguments, "a b");
}

TEST(LogTest, CallbacksSeeMainThreadMessagesOnlyWithTheirLevel) {
  TestScene scene;
  engine::LogWarning("on main");
  std::thread worker([] { engine::LogError("from a worker"); });
  worker.join();
  EXPECT_EQ(scene.Logs().Count("on main", engine::LogType::Warning), 1);
  EXPECT_EQ(scene.Logs().Count("from a worker"), 0);
}

}  // namespace
