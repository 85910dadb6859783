// The order of the frame's hooks when behaviours are made, destroyed,
// deactivated or disabled by another one's hook in the middle of a pass, and
// hooks reached through classes that define some of them and not others.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& what) {
  if (g_calls) g_calls->push_back(what);
}

// Notes every hook; `onFrame` runs inside its Frame (once, then cleared).
class Step : public engine::Behaviour {
 public:
  explicit Step(std::string name) : tag(std::move(name)) {}
  std::string tag;
  std::function<void()> onFrame;
  std::function<void()> onFirstFrame;

 protected:
  void Created() override { Note(tag + ".Created"); }
  void Enabled() override { Note(tag + ".Enabled"); }
  void FirstFrame() override {
    Note(tag + ".FirstFrame");
    if (auto run = std::exchange(onFirstFrame, nullptr)) run();
  }
  void Frame() override {
    Note(tag + ".Frame");
    if (auto run = std::exchange(onFrame, nullptr)) run();
  }
  void AfterFrame() override { Note(tag + ".AfterFrame"); }
  void Paused(bool paused) override { Note(tag + (paused ? ".Paused" : ".Resumed")); }
  void Disabled() override { Note(tag + ".Disabled"); }
  void Destroyed() override { Note(tag + ".Destroyed"); }
};

// Only a per-frame step of its own; a subclass that adds nothing still has it.
class OnlyFrame : public engine::Behaviour {
 public:
  std::string tag;

 protected:
  void Frame() override { Note(tag + ".Frame"); }
};
class InheritsFrame : public OnlyFrame {};
// No hook of its own.
class Silent : public engine::Behaviour {};
// Only AfterFrame.
class OnlyAfter : public engine::Behaviour {
 protected:
  void AfterFrame() override { Note("after.AfterFrame"); }
};

class FramePassTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  Step& Make(const std::string& tag, SceneObject* parent = nullptr) {
    return SceneObject::Create(tag, parent).Add<Step>(tag);
  }
  // The calls of one frame.
  std::vector<std::string> Frame() {
    calls.clear();
    scene.Step();
    return calls;
  }
  std::vector<std::string> calls;
  TestScene scene;
};

using Calls = std::vector<std::string>;

TEST_F(FramePassTest, ABehaviourMadeDuringAPassJoinsFromTheNextFrame) {
  Step& a = Make("a");
  Make("z");
  scene.Step();
  a.onFrame = [this] { Make("b"); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Created", "b.Enabled", "z.Frame", "a.AfterFrame", "z.AfterFrame"}));
  EXPECT_EQ(Frame(), (Calls{"b.FirstFrame", "a.Frame", "z.Frame", "b.Frame", "a.AfterFrame", "z.AfterFrame",
                            "b.AfterFrame"}));

  // Made during the first-frame pass: its own FirstFrame waits a frame too.
  Step& c = Make("c");
  c.onFirstFrame = [this] { Make("d"); };
  EXPECT_EQ(Frame(), (Calls{"c.FirstFrame", "d.Created", "d.Enabled", "a.Frame", "z.Frame", "b.Frame", "c.Frame",
                            "a.AfterFrame", "z.AfterFrame", "b.AfterFrame", "c.AfterFrame"}));
  EXPECT_EQ(Frame()[0], "d.FirstFrame");
}

TEST_F(FramePassTest, ABehaviourDestroyedDuringAPassRunsToTheFrameEnd) {
  Step& a = Make("a");
  Step& b = Make("b");
  Make("c");
  scene.Step();
  SceneObject& bObject = b.Owner();
  a.onFrame = [&bObject] { SceneObject::Destroy(bObject); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Frame", "c.Frame", "a.AfterFrame", "b.AfterFrame", "c.AfterFrame",
                            "b.Disabled", "b.Destroyed"}));
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "c.Frame", "a.AfterFrame", "c.AfterFrame"}));

  // A component destroyed on its own goes the same way.
  Step& d = Make("d");
  scene.Step();
  a.onFrame = [&d] { engine::Component::Destroy(d); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "c.Frame", "d.Frame", "a.AfterFrame", "c.AfterFrame", "d.AfterFrame",
                            "d.Disabled", "d.Destroyed"}));
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "c.Frame", "a.AfterFrame", "c.AfterFrame"}));
}

TEST_F(FramePassTest, ABehaviourFreedAtOnceDuringAPassIsSkippedFromThen) {
  Step& a = Make("a");
  Step& b = Make("b");
  Make("c");
  scene.Step();
  SceneObject& bObject = b.Owner();
  a.onFrame = [&bObject] { SceneObject::DestroyNow(bObject); };  // gone before its turn
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Disabled", "b.Destroyed", "c.Frame", "a.AfterFrame", "c.AfterFrame"}));
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "c.Frame", "a.AfterFrame", "c.AfterFrame"}));
}

TEST_F(FramePassTest, ANewBehaviourInAFreedOnesMemoryRunsOnceAndTheOldHandleStaysEmpty) {
  Step& a = Make("a");
  Step& old = Make("old");
  scene.Step();
  const engine::Ref<Step> oldRef = &old;
  SceneObject& holder = old.Owner();
  engine::Component::Destroy(old);
  scene.Step();
  // Made between frames and during one: either may take the freed block.
  holder.Add<Step>("between");
  a.onFrame = [&a] { a.Owner().Add<Step>("during"); };
  EXPECT_EQ(Frame(), (Calls{"between.FirstFrame", "a.Frame", "during.Created", "during.Enabled", "between.Frame",
                            "a.AfterFrame", "between.AfterFrame"}));
  EXPECT_EQ(Frame(), (Calls{"during.FirstFrame", "a.Frame", "between.Frame", "during.Frame", "a.AfterFrame",
                            "between.AfterFrame", "during.AfterFrame"}));
  EXPECT_FALSE(oldRef);
}

TEST_F(FramePassTest, ABehaviourDeactivatedOrDisabledByASiblingIsSkippedAtOnce) {
  SceneObject& parent = SceneObject::Create("p");
  Step& a = Make("a", &parent);
  Step& b = Make("b", &parent);
  SceneObject& holder = SceneObject::Create("h", &parent);
  Step& c = Make("c", &holder);  // deeper: its parent is what a deactivates
  scene.Step();

  a.onFrame = [&b] { b.Owner().Activate(false); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Disabled", "c.Frame", "a.AfterFrame", "c.AfterFrame"}));

  a.onFrame = [&holder] { holder.Activate(false); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "c.Disabled", "a.AfterFrame"}));

  // Back before its turn: it runs in the same pass.
  a.onFrame = [&b, &holder] {
    b.Owner().Activate(true);
    holder.Activate(true);
  };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Enabled", "c.Enabled", "b.Frame", "c.Frame", "a.AfterFrame",
                            "b.AfterFrame", "c.AfterFrame"}));

  // Moved under an inactive parent, then disabled.
  SceneObject& away = SceneObject::Create("away");
  away.Activate(false);
  a.onFrame = [&b, &away] { b.Owner().GetTransform().MoveUnder(&away.GetTransform()); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Disabled", "c.Frame", "a.AfterFrame", "c.AfterFrame"}));
  EXPECT_FALSE(b.Owner().IsActiveInTree());
  a.onFrame = [&c] { c.SetEnabled(false); };
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "c.Disabled", "a.AfterFrame"}));
  away.Activate(true);
  EXPECT_TRUE(b.Owner().IsActiveInTree());
  c.SetEnabled(true);
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Frame", "c.Frame", "a.AfterFrame", "b.AfterFrame", "c.AfterFrame"}));
}

TEST_F(FramePassTest, EachClassGetsTheHooksItOrItsBasesDefine) {
  // A class with no hooks first, so that nothing it teaches leaks to others.
  SceneObject& o = SceneObject::Create("o");
  o.Add<Silent>();
  o.Add<OnlyAfter>();
  o.Add<OnlyFrame>().tag = "own";
  o.Add<InheritsFrame>().tag = "inherited";
  o.Add<Silent>();
  calls.clear();
  scene.Step(2);
  EXPECT_EQ(calls, (Calls{"own.Frame", "inherited.Frame", "after.AfterFrame", "own.Frame", "inherited.Frame",
                          "after.AfterFrame"}));

  // Made later, after each class was seen: the same.
  SceneObject& later = SceneObject::Create("later");
  later.Add<InheritsFrame>().tag = "late";
  later.Add<Silent>();
  calls.clear();
  scene.Step(2);
  EXPECT_EQ(calls, (Calls{"own.Frame", "inherited.Frame", "late.Frame", "after.AfterFrame", "own.Frame",
                          "inherited.Frame", "late.Frame", "after.AfterFrame"}));
}

TEST_F(FramePassTest, PausingReachesEveryCreatedBehaviourInOrderActiveOrNot) {
  Make("a");
  Step& b = Make("b");
  Make("c");
  b.Owner().Activate(false);
  SceneObject& never = SceneObject::Create("never");
  never.Activate(false);
  Make("n", &never);  // never created: not told
  SceneObject::Create("s").Add<Silent>();
  calls.clear();
  scene.GetEngine().SetPaused(true);
  scene.GetEngine().SetPaused(false);
  EXPECT_EQ(calls, (Calls{"a.Paused", "b.Paused", "c.Paused", "a.Resumed", "b.Resumed", "c.Resumed"}));
}

class Thrower : public engine::Behaviour {
 protected:
  void Frame() override { throw std::runtime_error("step failed"); }
  void AfterFrame() override { throw 7; }
};

TEST_F(FramePassTest, AHookThatThrowsIsLoggedWithItsPlaceAndTheRestOfThePassRuns) {
  Make("a");
  SceneObject& parent = SceneObject::Create("Holder");
  SceneObject::Create("T", &parent).Add<Thrower>();
  Make("b");
  scene.Step();
  EXPECT_EQ(Frame(), (Calls{"a.Frame", "b.Frame", "a.AfterFrame", "b.AfterFrame"}));
  EXPECT_EQ(scene.Logs().Count(".Frame on /Holder/T", engine::LogType::Exception), 2);
  EXPECT_EQ(scene.Logs().Count("step failed", engine::LogType::Exception), 2);
  EXPECT_EQ(scene.Logs().Count("unknown exception (in ", engine::LogType::Exception), 2);
  EXPECT_EQ(scene.Logs().Count(".AfterFrame on /Holder/T)", engine::LogType::Exception), 2);
}

}  // namespace
