// The scene model: look-ups, activation and the lifecycle hooks, named
// messages, destruction and weak handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

// Steps a scene frame by frame and checks the order in which hooks and messages arrive and which
// objects can still be reached afterwards. Recorder writes its tag and the event to the list this
// pointer names. The fixture aims it at its own vector for the length of a test and sets it back
// to null before its members are destroyed, so hooks that run during the scene's teardown are not
// recorded. Destroy only marks an object, so the tests step a frame before they look for the
// result.
std::vector<std::string>* g_calls = nullptr;

class Recorder : public engine::Behaviour {
 public:
  // Can be set only after Add has returned, so on an active object Created and Enabled are
  // recorded under the default "r".
  std::string tag = "r";
  const engine::ReceiverTable& Receivers() const override {
    // Ping takes no argument and Say takes a string; the message test sends both with one, and
    // Ping is still called, without it.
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
    // The list may be null, as it is between tests, and the event is then dropped.
    if (g_calls) g_calls->push_back(tag + "." + what);
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  // Declared after `calls`, so it is destroyed first.
  TestScene scene;
};

TEST_F(SceneTest, FindSearchesActiveObjectsByNameAndPath) {
  SceneObject& top = SceneObject::Create("TopInterfaceCanvas");
  SceneObject& warning = SceneObject::Create("Warning", &top);
  SceneObject& hidden = SceneObject::Create("Hidden", &top);
  hidden.Activate(false);
  SceneObject& deep = SceneObject::Create("Deep", &hidden);

  // A bare name matches at any depth, while a leading slash ties the path to the top: "/Warning"
  // fails because Warning is a child.
  EXPECT_EQ(SceneObject::Find("Warning"), &warning);
  EXPECT_EQ(SceneObject::Find("TopInterfaceCanvas/Warning"), &warning);
  EXPECT_EQ(SceneObject::Find("/TopInterfaceCanvas/Warning"), &warning);
  EXPECT_EQ(SceneObject::Find("/Warning"), nullptr);
  EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
  // Deep was never switched off itself; being under an inactive parent is enough to hide it from
  // the search.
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
  // The child is active in itself but its parent is not, so even Created is held back until the
  // parent is activated.
  child.Add<Recorder>();
  EXPECT_TRUE(calls.empty());  // inactive: nothing runs yet

  parent.Activate(true);
  scene.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Created", "r.Enabled", "r.FirstFrame", "r.Frame",
                                             "r.AfterFrame"}));
  calls.clear();
  parent.Activate(false);
  scene.Step();
  // Destroying the parent takes the child with it. The child is already disabled, so Disabled does
  // not run a second time before Destroyed.
  SceneObject::Destroy(parent);
  scene.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Disabled", "r.Destroyed"}));
}

TEST_F(SceneTest, MessagesReachEveryReceiverAndAMissOnlyLogsAnError) {
  SceneObject& obj = SceneObject::Create("Launcher");
  obj.Add<Recorder>().tag = "a";
  obj.Add<Recorder>().tag = "b";
  // Drops the Created and Enabled entries, so that the list holds messages alone.
  calls.clear();

  obj.SendMessage("Say", "hi");
  obj.SendMessage("Ping", "dropped");
  // No step lies between sending and checking: messages arrive during the call, in the order the
  // behaviours were added.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Say:hi", "b.Say:hi", "a.Ping", "b.Ping"}));

  obj.SendMessage("OnCmdQuit", "quick");
  EXPECT_EQ(scene.Logs().Count("ENGINE: [/Launcher] SendMessage \"OnCmdQuit\" has no receiver", engine::LogType::Error), 1);
}

TEST_F(SceneTest, DestroyWaitsForTheFrameEndAndRefsGoEmpty) {
  SceneObject& obj = SceneObject::Create("Doomed");
  SceneObject& later = SceneObject::Create("Later");
  engine::Ref<SceneObject> ref = &obj;
  engine::Ref<SceneObject> laterRef = &later;
  SceneObject::Destroy(obj);
  // The delay is in seconds; this object outlives the first step and is gone after a further
  // second.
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
  // A handle taken from the new object does reach it, so it is the old handle that is stale and
  // not the slot.
  EXPECT_EQ(engine::Ref<SceneObject>(&newcomer).Get(), &newcomer);
}

class Thrower : public engine::Behaviour {
 public:
  int frames = 0;

 protected:
  void Frame() override {
    // Counted before the throw, so the number stands for calls made, failed ones included.
    ++frames;
    throw std::runtime_error("boom");
  }
};

TEST_F(SceneTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  SceneObject& obj = SceneObject::Create("T");
  Thrower& thrower = obj.Add<Thrower>();
  obj.Add<Recorder>();
  calls.clear();
  // Two frames, because one would not show that a behaviour that threw is called again. Recorder
  // sits on the same object behind it and must get both frames too.
  scene.Step(2);
  EXPECT_EQ(thrower.frames, 2);
  EXPECT_EQ(scene.Logs().Count("boom", engine::LogType::Exception), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.Frame"), 2);
}

TEST_F(SceneTest, ReparentingUnderItselfIsRefused) {
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B", &a);
  // B is a child of A, so the move would close a loop in the tree.
  EXPECT_THROW(a.GetTransform().MoveUnder(&b.GetTransform()), engine::StateError);
  // A null parent moves the object to the top, where "/B" then finds it.
  b.GetTransform().MoveUnder(nullptr);
  EXPECT_EQ(SceneObject::Find("/B"), &b);
  EXPECT_EQ(a.GetTransform().CountChildren(), 0u);
}

// Runs `onDestroyed` from its Destroyed hook.
class OnDestroyed : public engine::Behaviour {
 public:
  std::function<void()> onDestroyed;

 protected:
  void Destroyed() override {
    // An empty function is skipped, so the behaviour can be added before its callback is set.
    if (onDestroyed) onDestroyed();
  }
};

// The names of `parent`'s children (the scene's top objects for nullptr),
// each checked against its IndexInParent.
std::vector<std::string> NamesUnder(SceneObject* parent) {
  std::vector<std::string> names;
  // Read once before the loop, so nothing may add or remove siblings while the names are gathered.
  const std::size_t count =
      parent ? parent->GetTransform().CountChildren() : engine::Engine::Current().GetScene().RootCount();
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject& o = parent ? parent->GetTransform().Child(i).Owner() : engine::Engine::Current().GetScene().GetRoot(i);
    // Also checked when this is called from a Destroyed hook, so the indices have to be right in
    // the middle of a destroy pass and not just after it.
    EXPECT_EQ(o.GetTransform().IndexInParent(), i) << o.Name();
    names.push_back(o.Name());
  }
  return names;
}

TEST_F(SceneTest, SiblingsDestroyedInOneFrameLeaveTheOthersInOrder) {
  // Both rounds share one scene, so the first has to leave no top objects behind or the second
  // would list them.
  for (const bool underParent : {true, false}) {
    SCOPED_TRACE(underParent ? "under a parent" : "at the top");
    SceneObject* parent = underParent ? &SceneObject::Create("P") : nullptr;
    // B's and D's pointers dangle once they are destroyed; after that step only entries 0 and 2, A
    // and C, are used.
    std::vector<SceneObject*> made;
    for (const char* name : {"A", "B", "C", "D", "E"}) made.push_back(&SceneObject::Create(name, parent));
    // D's hook sees B gone already, itself still there, and makes a sibling.
    std::vector<std::string> seenByD;
    made[3]->Add<OnDestroyed>().onDestroyed = [&] {
      seenByD = NamesUnder(parent);
      SceneObject::Create("G", parent);
    };
    scene.Step();
    // B is marked before D, and the hook on D counts on that order to find B gone already.
    SceneObject::Destroy(*made[1]);
    SceneObject::Destroy(*made[3]);
    SceneObject::Create("F", parent);  // made in the frame that destroys its siblings
    scene.Step();
    // D is still listed during its own hook. G is missing because the hook reads the names before
    // it makes G.
    EXPECT_EQ(seenByD, (std::vector<std::string>{"A", "C", "D", "E", "F"}));
    // The gaps close without a change of order: C moves from index 2 to 1, E from 4 to 2 and F
    // from 5 to 3, with G last at 4.
    EXPECT_EQ(NamesUnder(parent), (std::vector<std::string>{"A", "C", "E", "F", "G"}));
    // The survivors still move and leave as before.
    made[2]->GetTransform().MoveUnder(parent ? nullptr : &SceneObject::Create("Q").GetTransform());
    // C has left in both rounds. In the second it went under Q, which is a top object itself and
    // so joins the list.
    EXPECT_EQ(NamesUnder(parent), (underParent ? std::vector<std::string>{"A", "E", "F", "G"}
                                               : std::vector<std::string>{"A", "E", "F", "G", "Q"}));
    SceneObject::Destroy(*made[0]);
    scene.Step();
    EXPECT_EQ(NamesUnder(parent), (underParent ? std::vector<std::string>{"E", "F", "G"}
                                               : std::vector<std::string>{"E", "F", "G", "Q"}));
    // Destroy does not shrink the list until the frame ends, so the index can run upwards without
    // skipping an object.
    for (std::size_t i = 0; i < scene.GetEngine().GetScene().RootCount(); ++i) {
      SceneObject::Destroy(scene.GetEngine().GetScene().GetRoot(i));
    }
    scene.Step();
    EXPECT_EQ(scene.GetEngine().GetScene().RootCount(), 0u);
  }
}

// The exact-name look-ups of a parent's children and of the top objects:
// inactive objects count, one being destroyed does not, and the parent
// object is the one above (nullptr at the top).
TEST_F(SceneTest, ExactNameLookUpsSkipObjectsBeingDestroyedAndSeeInactiveOnes) {
  SceneObject& top = SceneObject::Create("Top");
  SceneObject& first = SceneObject::Create("Same", &top);
  SceneObject& second = SceneObject::Create("Same", &top);
  SceneObject& hidden = SceneObject::Create("Hidden", &top);
  hidden.Activate(false);
  // Of two children with the same name the earlier one is returned.
  EXPECT_EQ(top.GetTransform().ChildNamed("Same"), &first);
  EXPECT_EQ(top.GetTransform().ChildNamed("Hidden"), &hidden);
  // The whole name has to match; a beginning of it does not count.
  EXPECT_EQ(top.GetTransform().ChildNamed("Sam"), nullptr);
  EXPECT_EQ(scene.GetEngine().GetScene().RootNamed("Top"), &top);
  EXPECT_EQ(second.GetTransform().ParentObject(), &top);
  EXPECT_EQ(top.GetTransform().ParentObject(), nullptr);
  // Seen from first's Destroyed hook, first is being destroyed.
  SceneObject* seenByFirst = nullptr;
  // During this hook `first` is still among the children but is passed over, so the look-up moves
  // on to `second`.
  first.Add<OnDestroyed>().onDestroyed = [&] { seenByFirst = top.GetTransform().ChildNamed("Same"); };
  SceneObject::Destroy(first);
  scene.Step();
  EXPECT_EQ(seenByFirst, &second);
  EXPECT_EQ(top.GetTransform().ChildNamed("Same"), &second);
  SceneObject::Destroy(top);
  scene.Step();
  EXPECT_EQ(scene.GetEngine().GetScene().RootNamed("Top"), nullptr);
}

// Each link's Destroyed hook destroys the next: one frame's destroy pass
// takes 16 rounds, the rest of the chain goes in the next frame, and the
// first such cut is logged once.
TEST_F(SceneTest, AChainOfDestroyedHooksTakesSixteenRoundsAFrameAndWarnsOnce) {
  // 40 links at 16 a frame leave 24, then 8, then none, so the chain is cut in two frames and the
  // warning has a chance to repeat.
  constexpr int kLinks = 40;
  std::vector<SceneObject*> links;
  // All links are top objects, so RootCount gives the number still alive.
  for (int i = 0; i < kLinks; ++i) links.push_back(&SceneObject::Create("L" + std::to_string(i)));
  // Stops one short of the end, because the last link has no next one to destroy.
  for (int i = 0; i + 1 < kLinks; ++i) {
    // The index is captured by value since each hook runs long after its loop round; the vector is
    // captured by reference and must outlive the steps.
    links[static_cast<std::size_t>(i)]->Add<OnDestroyed>().onDestroyed = [&links, i] {
      SceneObject::Destroy(*links[static_cast<std::size_t>(i) + 1]);
    };
  }
  scene.Step();
  // Only the first link is destroyed from here; each of the others is reached through the hook of
  // the one before it.
  SceneObject::Destroy(*links[0]);
  const std::string cut = "ENGINE: Destroyed hooks went on destroying for 16 rounds in one frame; "
                          "the rest is destroyed in the next frame";
  for (const std::size_t left : {std::size_t{kLinks - 16}, std::size_t{kLinks - 32}, std::size_t{0}}) {
    scene.Step();
    EXPECT_EQ(scene.GetEngine().GetScene().RootCount(), left);
  }
  // The second frame is cut as well, with 8 links left, but adds no second warning.
  EXPECT_EQ(scene.Logs().Count(cut, engine::LogType::Warning), 1);
}

}  // namespace
