// The scene model: look-ups, activation and the lifecycle hooks, named
// messages, destruction and weak handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

std::vector<std::string>* g_calls = nullptr;

class Recorder : public engine::Behaviour {
 public:
  std::string tag = "r";
  const engine::ReceiverTable& Receivers() const override {
    static const auto table = engine::ReceiverTable()
                                  .Receive("Ping", &Recorder::Ping)
                                  .Receive("Say", &Recorder::Say);
    return table;
  }
  void Ping() { Note("Ping"); }
  void Say(const std::string& text) { Note("Say:" + text); }

 protected:
  void Created() override { Note("Created"); }
  void Enabled() override { Note("Enabled"); }
  void FirstFrame() override { Note("FirstFrame"); }
  void Frame() override { Note("Frame"); }
  void AfterFrame() override { Note("AfterFrame"); }
  void Disabled() override { Note("Disabled"); }
  void Destroyed() override { Note("Destroyed"); }

 private:
  void Note(const std::string& what) {
    if (g_calls) g_calls->push_back(tag + "." + what);
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  TestScene scene;
};

TEST_F(SceneTest, FindSearchesActiveObjectsByNameAndPath) {
  SceneObject& top = SceneObject::Create("TopInterfaceCanvas");
  SceneObject& warning = SceneObject::Create("Warning", &top);
  SceneObject& hidden = SceneObject::Create("Hidden", &top);
  hidden.Activate(false);
  SceneObject& deep = SceneObject::Create("Deep", &hidden);

  EXPECT_EQ(SceneObject::Find("Warning"), &warning);
  EXPECT_EQ(SceneObject::Find("TopInterfaceCanvas/Warning"), &warning);
  EXPECT_EQ(SceneObject::Find("/TopInterfaceCanvas/Warning"), &warning);
  EXPECT_EQ(SceneObject::Find("/Warning"), nullptr);
  EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
  EXPECT_EQ(SceneObject::Find("Deep"), nullptr);
  EXPECT_EQ(SceneObject::Find("TopInterfaceCanvas/Missing"), nullptr);
  // Child look-up finds inactive children too.
  EXPECT_EQ(top.GetTransform().Find("Hidden/Deep"), &deep);
  EXPECT_EQ(SceneObject::Describe(&deep), "/TopInterfaceCanvas/Hidden/Deep");
}

TEST_F(SceneTest, HooksRunInFrameOrderAndCreationWaitsForActivation) {
  SceneObject& parent = SceneObject::Create("P");
  parent.Activate(false);
  SceneObject& child = SceneObject::Create("C", &parent);
  child.Add<Recorder>();
  EXPECT_TRUE(calls.empty());  // inactive: nothing runs yet

  parent.Activate(true);
  scene.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Created", "r.Enabled", "r.FirstFrame", "r.Frame",
                                             "r.AfterFrame"}));
  calls.clear();
  parent.Activate(false);
  scene.Step();
  SceneObject::Destroy(parent);
  scene.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Disabled", "r.Destroyed"}));
}

TEST_F(SceneTest, MessagesReachEveryReceiverAndAMissOnlyLogsAnError) {
  SceneObject& obj = SceneObject::Create("Launcher");
  obj.Add<Recorder>().tag = "a";
  obj.Add<Recorder>().tag = "b";
  calls.clear();

  obj.SendMessage("Say", "hi");
  obj.SendMessage("Ping", "dropped");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Say:hi", "b.Say:hi", "a.Ping", "b.Ping"}));

  obj.SendMessage("OnCmdQuit", "quick");
  EXPECT_EQ(scene.Logs().Count("\"OnCmdQuit\" has no receiver on /Launcher", engine::LogType::Error), 1);
}

TEST_F(SceneTest, DestroyWaitsForTheFrameEndAndRefsGoEmpty) {
  SceneObject& obj = SceneObject::Create("Doomed");
  SceneObject& later = SceneObject::Create("Later");
  engine::Ref<SceneObject> ref = &obj;
  engine::Ref<SceneObject> laterRef = &later;
  SceneObject::Destroy(obj);
  SceneObject::Destroy(later, 1.0f);
  EXPECT_TRUE(ref);  // still there until the frame ends
  scene.Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(laterRef);
  scene.RunFor(1.0);
  EXPECT_FALSE(laterRef);

  // A new object reusing the slot is not reached through the old handle.
  SceneObject& newcomer = SceneObject::Create("Newcomer");
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine::Ref<SceneObject>(&newcomer).Get(), &newcomer);
}

class Thrower : public engine::Behaviour {
 public:
  int frames = 0;

 protected:
  void Frame() override {
    ++frames;
    throw std::runtime_error("boom");
  }
};

TEST_F(SceneTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  SceneObject& obj = SceneObject::Create("T");
  Thrower& thrower = obj.Add<Thrower>();
  obj.Add<Recorder>();
  calls.clear();
  scene.Step(2);
  EXPECT_EQ(thrower.frames, 2);
  EXPECT_EQ(scene.Logs().Count("boom", engine::LogType::Exception), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.Frame"), 2);
}

TEST_F(SceneTest, ReparentingUnderItselfIsRefused) {
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B", &a);
  EXPECT_THROW(a.GetTransform().MoveUnder(&b.GetTransform()), engine::StateError);
  b.GetTransform().MoveUnder(nullptr);
  EXPECT_EQ(SceneObject::Find("/B"), &b);
  EXPECT_EQ(a.GetTransform().CountChildren(), 0u);
}

}  // namespace
