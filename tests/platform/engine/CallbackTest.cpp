// The multicast callback: order, snapshot semantics, removal and failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Callback.h"
#include "tests/testing/TestScene.h"

namespace {

TEST(CallbackTest, ListenersRunInOrderAndChangesDuringACallApplyFromTheNextCall) {
  testing_support::TestScene scene;
  engine::Callback<int> callback{"the test callback"};
  std::vector<std::string> calls;
  callback.Invoke(0);  // empty: nothing happens
  EXPECT_EQ(callback.Add({}), 0);
  EXPECT_TRUE(callback.Empty());

  int failingId = 0;
  bool changed = false;
  callback.Add([&](int v) {
    calls.push_back("a" + std::to_string(v));
    if (changed) return;
    changed = true;
    callback.Remove(failingId);
    callback.Add([&](int w) { calls.push_back("c" + std::to_string(w)); });
  });
  failingId = callback.Add([&](int v) {
    calls.push_back("b" + std::to_string(v));
    throw std::runtime_error("listener b failed");
  });
  callback.Add([&](int v) { calls.push_back("d" + std::to_string(v)); });

  callback.Invoke(1);
  callback.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "d1", "a2", "d2", "c2"}));
  EXPECT_EQ(scene.Logs().Count("listener b failed (in the test callback)", engine::LogType::Exception), 1);
  EXPECT_FALSE(callback.Remove(failingId));
  EXPECT_EQ(callback.Count(), 3u);

  callback.Clear();
  callback.Invoke(3);
  EXPECT_EQ(calls.size(), 6u);
}

}  // namespace
