// The action-step relay driven by an animation clip's events: exact log
// lines, messages to every receiver, and the engine's error without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/ActionEvent.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

// Plays an animation clip whose events call the relay by name, then checks what it logs and sends
// on. For each event the relay writes its log line and then sends a message such as OnActionStart
// to the receivers on the same object. StepReceiver writes what it gets through this pointer,
// which SetUp aims at the running test's list and TearDown clears, so receivers may only be called
// in between.
std::vector<std::string>* g_heard = nullptr;

// Answers only the three messages named in its table. The table is static because Receivers
// returns a reference to it, which must outlive the call. The tag tells two receivers on one
// object apart.
class StepReceiver : public engine::Behaviour {
 public:
  std::string tag;
  const engine::ReceiverTable& Receivers() const override {
    static const auto table = engine::ReceiverTable()
                                  .Receive("OnActionStart", &StepReceiver::Start)
                                  .Receive("OnActionStep2", &StepReceiver::Step2)
                                  .Receive("OnActionComplete", &StepReceiver::Complete);
    return table;
  }
  void Start() { g_heard->push_back(tag + ":OnActionStart"); }
  void Step2() { g_heard->push_back(tag + ":OnActionStep2"); }
  void Complete() { g_heard->push_back(tag + ":OnActionComplete"); }
};

class ActionEventTest : public testing::Test {
 protected:
  void SetUp() override { g_heard = &heard; }
  void TearDown() override { g_heard = nullptr; }

  // Builds the object with the relay and the clip but runs no frame, so a test can still add
  // receivers in time for an event at 0 s.
  SceneObject& Actor(std::vector<engine::AnimationEvent> events) {
    SceneObject& object = SceneObject::Create("actor");
    object.Add<Launcher::ActionEvent>();
    auto& animation = object.Add<engine::Animation>();
    animation.clips = {{"attack", 1, false, std::move(events)}};
    return object;
  }
  // Picks the relay's lines out by their carets, since the log also holds the engine's errors for
  // messages without a receiver.
  std::vector<std::string> RelayLines() {
    std::vector<std::string> lines;
    for (const auto& e : scene.Logs().Entries()) {
      if (e.message.find("^^^") != std::string::npos) lines.push_back(e.message);
    }
    return lines;
  }

  TestScene scene;
  std::vector<std::string> heard;
};

TEST_F(ActionEventTest, EveryEntryLogsItsExactLine) {
  Actor({{0, "OnStart"}, {0.125f, "OnStep1"}, {0.25f, "OnStep2"}, {0.375f, "OnStep3"}, {0.5f, "OnStep4"},
         {1, "OnComplete"}});
  // 20 frames of 1/16 s are 1.25 s, enough to pass the last event at 1 s.
  scene.Step(20, 1.0 / 16);
  EXPECT_EQ(RelayLines(), (std::vector<std::string>{" ^^^^^^^^^^  ActionStart ", " ^^^^^^^^^^  ActionOnStep1 ",
                                                    " ^^^^^^^^^^  ActionOnStep2 ", " ^^^^^^^^^^  ActionOnStep3 ",
                                                    " ^^^^^^^^^^  ActionOnStep4 ", "  ^^^^^^^^ ActionComplete"}));
  for (const auto& e : scene.Logs().Entries()) {
    if (e.message.find("^^^") != std::string::npos) {
      EXPECT_EQ(e.type, engine::LogType::Log);
    }
  }
}

TEST_F(ActionEventTest, StartAndEndReachEveryReceiver) {
  SceneObject& object = Actor({{0, "OnStart"}, {0.25f, "OnStep2"}, {1, "OnComplete"}});
  object.Add<StepReceiver>().tag = "a";
  object.Add<StepReceiver>().tag = "b";
  scene.Step(20, 1.0 / 16);
  // Each message reaches both receivers, in the order they were added, before the next event is
  // relayed.
  EXPECT_EQ(heard, (std::vector<std::string>{"a:OnActionStart", "b:OnActionStart", "a:OnActionStep2",
                                             "b:OnActionStep2", "a:OnActionComplete", "b:OnActionComplete"}));
  EXPECT_EQ(RelayLines().size(), 3u);
}

TEST_F(ActionEventTest, StepWithoutReceiverLogsThenTheEngineError) {
  Actor({{0.25f, "OnStep3"}});
  scene.Step(20, 1.0 / 16);
  const auto& entries = scene.Logs().Entries();
  // One past the end stands for "not found", so the ASSERT_LT below fails in that case instead of
  // reading outside the list.
  std::size_t line = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].message == " ^^^^^^^^^^  ActionOnStep3 ") line = i;
  }
  ASSERT_LT(line + 1, entries.size()) << scene.Logs().Dump();
  // The error must be the very next entry, which fixes the order: the relay logs first and sends
  // afterwards.
  EXPECT_EQ(entries[line + 1].type, engine::LogType::Error);
  EXPECT_NE(entries[line + 1].message.find("\"OnActionStep3\" has no receiver"), std::string::npos);
}

}  // namespace
