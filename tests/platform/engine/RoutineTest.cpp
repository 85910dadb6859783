// Routines, delayed invocation by name, and input sampling.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

// Counts live instances, so a test can see a routine's locals released.
struct Held {
  // Shared by all tests in the process, so a test that starts a holding routine has to bring it
  // back to zero before it ends.
  static int live;
  Held() { ++live; }
  ~Held() { --live; }
};
int Held::live = 0;

// Each routine leaves its own values in `step`, so a test can tell which one ran and how far: 1 to
// 3, 10, 20, 30 and 99. Delayed calls are counted apart, in `invoked`.
class Runner : public engine::Behaviour {
 public:
  int step = 0;
  int invoked = 0;

  const engine::ReceiverTable& Receivers() const override {
    // Built on the first call and shared by all instances. These are the names CallLater can
    // reach; "Missing" is left out of the table, which one test relies on.
    static const auto table =
        engine::ReceiverTable().Receive("Later", &Runner::Later).Receive("Again", &Runner::Again);
    return table;
  }
  void Later() { ++invoked; }

  engine::Routine Frames() {
    step = 1;
    co_await engine::NextFrame{};
    step = 2;
    co_await engine::NextFrame{};
    step = 3;
  }
  engine::Routine GameWait(float seconds) {
    co_await engine::Seconds{seconds};
    step = 10;
  }
  engine::Routine RealWait(float seconds) {
    co_await engine::RealSeconds{seconds};
    step = 20;
  }
  engine::Routine Holding() {
    // Lives in the suspended routine's frame, so destroying that frame runs its destructor even
    // though the routine never got to its end.
    Held held;
    // Longer than any test here runs, so the routine ends only by being stopped and 99 is never
    // written.
    co_await engine::Seconds{1000};
    step = 99;
  }
  // Stops every routine of this behaviour, itself included, from inside.
  engine::Routine StopsAll() {
    co_await engine::NextFrame{};
    StopAllRoutines();
    // Still reached after the stop: the routine that is running is not torn down under its own
    // feet but goes on to its end.
    step = 30;
  }
  // A delayed call that arms the next one.
  void Again() {
    ++invoked;
    // Bounds the chain: the first call arms a second, and the second arms nothing.
    if (invoked < 2) CallLater("Again", 1.0f);
  }
  engine::Routine Failing() {
    // Waits a frame first, so that the exception comes out of a frame step and not out of
    // StartRoutine.
    co_await engine::NextFrame{};
    throw std::runtime_error("routine failed");
  }
};

// Members are initialised in the order they are written, so the scene has to stay first: the
// object and its behaviour are created in it.
class RoutineTest : public ::testing::Test {
 protected:
  TestScene scene;
  SceneObject& obj = SceneObject::Create("Runner");
  Runner& runner = obj.Add<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOneStepPerFrame) {
  runner.StartRoutine(runner.Frames());
  // No frame has run yet; StartRoutine itself ran the body up to its first wait.
  EXPECT_EQ(runner.step, 1);
  scene.Step();
  EXPECT_EQ(runner.step, 2);
  scene.Step();
  EXPECT_EQ(runner.step, 3);
  EXPECT_EQ(scene.GetEngine().RoutineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
  engine::Time::SetGameSpeed(0.0f);
  runner.StartRoutine(runner.GameWait(0.003f));
  // Five seconds pass, but at speed 0 game time stands still, so even a wait of 0.003 seconds does
  // not end.
  scene.RunFor(5.0);
  EXPECT_EQ(runner.step, 0);
  runner.StartRoutine(runner.RealWait(0.5f));
  scene.RunFor(0.6);
  EXPECT_EQ(runner.step, 20);
  engine::Time::SetGameSpeed(1.0f);
  // Once game time moves again, a single frame is longer than the 0.003 seconds still to wait.
  scene.Step();
  EXPECT_EQ(runner.step, 10);
}

TEST_F(RoutineTest, StoppingReleasesTheRoutinesLocals) {
  runner.StartRoutine(runner.Holding());
  const engine::RoutineId second = runner.StartRoutine(runner.Holding());
  EXPECT_EQ(Held::live, 2);
  // Stops one routine by its id; the first one must keep its locals.
  runner.StopRoutine(second);
  EXPECT_EQ(Held::live, 1);
  runner.StopAllRoutines();
  EXPECT_EQ(Held::live, 0);
  runner.StartRoutine(runner.Holding());
  obj.Activate(false);  // deactivating stops them too
  EXPECT_EQ(Held::live, 0);
  obj.Activate(true);
  runner.StartRoutine(runner.Holding());
  SceneObject::Destroy(obj);
  // Destroy takes effect at the end of a frame, so the count is read only after a step.
  scene.Step();
  EXPECT_EQ(Held::live, 0);
}

TEST_F(RoutineTest, StoppingAllFromInsideOrFromAnotherBehaviourStopsOnlyTheOwnersRoutines) {
  Runner& other = SceneObject::Create("Other").Add<Runner>();
  other.StartRoutine(other.Holding());
  runner.StartRoutine(runner.Holding());
  runner.StartRoutine(runner.StopsAll());
  // Started after StopsAll, as the other was before it, so the stop has to reach routines on both
  // sides of the running one.
  runner.StartRoutine(runner.Holding());
  // One held by the other behaviour and two by this one; StopsAll holds none.
  EXPECT_EQ(Held::live, 3);
  scene.Step();  // StopsAll runs on to its end, the other two of its behaviour stop
  EXPECT_EQ(runner.step, 30);
  EXPECT_EQ(Held::live, 1);
  EXPECT_EQ(scene.GetEngine().RoutineCount(), 1u);
  runner.StartRoutine(runner.Holding());  // the behaviour still stops what it starts later
  runner.StartRoutine(runner.Frames());
  // Frames needs two steps to end. The third leaves a finished routine behind before
  // StopAllRoutines is called.
  scene.Step(3);  // Frames ends by itself
  runner.StopAllRoutines();
  EXPECT_EQ(Held::live, 1);
  other.StopAllRoutines();
  EXPECT_EQ(Held::live, 0);
}

TEST_F(RoutineTest, HasCallsLaterHoldsUntilTheLastPendingCallIsMadeOrCancelled) {
  EXPECT_FALSE(runner.HasCallsLater());
  runner.CallLater("Later", 1.0f);
  runner.CallLater("Later", 2.0f);
  // Only the first of the two calls, due at 1.0 and 2.0 seconds, has been made at 1.1; the second
  // follows by 2.1.
  scene.RunFor(1.1);
  EXPECT_EQ(runner.invoked, 1);
  EXPECT_TRUE(runner.HasCallsLater());
  scene.RunFor(1.0);
  EXPECT_EQ(runner.invoked, 2);
  EXPECT_FALSE(runner.HasCallsLater());
  runner.invoked = 0;
  runner.CallLater("Again", 0.0f);  // a call that arms the next one
  scene.Step();
  EXPECT_EQ(runner.invoked, 1);
  // The pending call is the one that Again armed from inside its own call, due a second later.
  EXPECT_TRUE(runner.HasCallsLater());
  runner.CancelCallsLater();
  EXPECT_FALSE(runner.HasCallsLater());
  scene.RunFor(2.0);
  EXPECT_EQ(runner.invoked, 1);
  // Cancelling drops what is pending but does not keep new calls from being armed.
  runner.CallLater("Later", 0.5f);
  EXPECT_TRUE(runner.HasCallsLater());
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  runner.StartRoutine(runner.Failing());
  // The first step throws. The second would log again if the failed routine were resumed.
  scene.Step(2);
  EXPECT_EQ(scene.Logs().Count("routine failed", engine::LogType::Exception), 1);
  EXPECT_EQ(scene.GetEngine().RoutineCount(), 0u);
}

TEST_F(RoutineTest, CallLaterCallsTheMethodByNameAfterGameTime) {
  runner.CallLater("Later", 1.0f);
  // A name without a receiver does not throw; it ends as one logged error and leaves the other
  // call untouched.
  runner.CallLater("Missing", 0.0f);
  // The checks at 0.9 and 1.1 seconds stand on either side of the due time, which leaves room for
  // the length of a frame.
  scene.RunFor(0.9);
  EXPECT_EQ(runner.invoked, 0);
  scene.RunFor(0.2);
  EXPECT_EQ(runner.invoked, 1);
  EXPECT_EQ(scene.Logs().Count("delayed call \"Missing\"", engine::LogType::Error), 1);
  runner.CallLater("Later", 0.5f);
  runner.CancelCallsLater();
  scene.RunFor(1.0);
  EXPECT_EQ(runner.invoked, 1);
}

TEST_F(RoutineTest, AKeyIsDownForExactlyOneFrame) {
  // A tap is a press and a release: the first step shows it down and held, the second shows it up,
  // and the third shows neither.
  engine::Input::QueueTap(engine::Key::Escape);
  scene.Step();
  EXPECT_TRUE(engine::Input::WentDown(engine::Key::Escape));
  EXPECT_TRUE(engine::Input::IsHeld(engine::Key::Escape));
  scene.Step();
  EXPECT_FALSE(engine::Input::WentDown(engine::Key::Escape));
  EXPECT_TRUE(engine::Input::WentUp(engine::Key::Escape));
  scene.Step();
  EXPECT_FALSE(engine::Input::IsHeld(engine::Key::Escape));
  EXPECT_FALSE(engine::Input::WentUp(engine::Key::Escape));
}

// A pointer button and a key with the same number are two inputs.
TEST_F(RoutineTest, APointerButtonIsHeldApartFromTheKeys) {
  engine::Input::QueuePress(engine::PointerButton::Left);
  scene.Step();
  EXPECT_TRUE(engine::Input::WentDown(engine::PointerButton::Left));
  EXPECT_FALSE(engine::Input::IsHeld(engine::Key::Escape));
  EXPECT_FALSE(engine::Input::IsHeld(engine::PointerButton::Right));
  // Queued input is sampled by the next step, so the release shows as WentUp only after it.
  engine::Input::QueueRelease(engine::PointerButton::Left);
  scene.Step();
  EXPECT_TRUE(engine::Input::WentUp(engine::PointerButton::Left));
  EXPECT_FALSE(engine::Input::IsHeld(engine::PointerButton::Left));
}

}  // namespace
