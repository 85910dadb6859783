// Tweens: delayed calls and the time scale, fades and their completion,
// killing, failing callbacks, and the tween system of each engine run.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/AlphaGroup.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::AlphaGroup;
using engine::SceneObject;
using engine::Tween;
using engine::Tweens;
using testing_support::TestScene;

// Runs tweens inside a TestScene whose clock moves in steps of kFrame, then compares what the
// callbacks recorded with exact times, counts and alpha values. Callbacks write into locals of the
// test, and RunningCount shows whether anything is left in the tween system. Tests on the fixture
// get one scene for the whole test, while the plain ones open their own, because they need a new
// scene for each case, an engine run that ends midway, or no engine at first.
constexpr double kFrame = 0.125;  // exact in binary: durations end on a frame

TEST(TweenTimeTest, DelayedCallsFollowTheTimeScaleUnlessTheyIgnoreIt) {
  struct Case {
    // Divides the one-second delay unless the call ignores it: at 0.5 the call comes at clock
    // second 2, at scale 2 it comes at 0.5, and at 0 time stands still, so it does not come within
    // the run.
    float timeScale;
    bool ignoreTimeScale;
    double firesAt;  // clock seconds; < 0: not within 4 s
  };
  const Case cases[] = {
      {0, true, 1}, {0, false, -1}, {0.5f, false, 2}, {0.5f, true, 1}, {2, false, 0.5}, {1, false, 1},
  };
  for (const Case& c : cases) {
    TestScene scene;
    engine::Time::SetGameSpeed(c.timeScale);
    std::vector<double> firedAt;
    Tweens::After(1, [&] { firedAt.push_back(scene.Clock().NowSeconds()); }, c.ignoreTimeScale);
    scene.RunFor(4, kFrame);
    // Comparing whole lists checks the time and also that the call came once, since a repeat
    // within the 4 s would add an entry.
    const auto expected = c.firesAt < 0 ? std::vector<double>{} : std::vector<double>{c.firesAt};
    EXPECT_EQ(firedAt, expected) << "time scale " << c.timeScale << ", ignoring it: " << c.ignoreTimeScale;
  }
}

class TweenTest : public ::testing::Test {
 protected:
  // Declared first because members are built in order, and the object and its group are created in
  // this scene.
  TestScene scene;
  SceneObject& logo = SceneObject::Create("Logo");
  AlphaGroup& group = logo.Add<AlphaGroup>();
};

TEST_F(TweenTest, AFadeEasesOutReachesItsValueAtItsDurationAndCompletesOnce) {
  // The test destroys the object, after which the plain reference `logo` must not be used; a Ref
  // can still be asked whether its object exists.
  engine::Ref<SceneObject> logoRef = &logo;
  std::vector<float> alphaAtCompletion;
  Tweens::Fade(group, 0, 0.5f).Then([&] {
    alphaAtCompletion.push_back(group.Alpha());
    // Destroys the tween's own target from inside its completion, which must neither log anything
    // nor complete the tween again.
    SceneObject::Destroy(logo);
  });
  // Out-quad from 1 to 0 stands at (1 - t)^2.
  for (float alpha : {0.5625f, 0.25f, 0.0625f}) {
    // One frame is a quarter of the 0.5 s fade, so the first step gives (1 - 0.25)^2 = 0.5625, and
    // the next two give 0.5^2 and 0.25^2.
    scene.Step(1, kFrame);
    EXPECT_FLOAT_EQ(group.Alpha(), alpha);
  }
  EXPECT_TRUE(alphaAtCompletion.empty());
  scene.Step(1, kFrame);
  // The recorded 0 shows that the final alpha is set before the completion runs.
  EXPECT_EQ(alphaAtCompletion, std::vector<float>{0.0f});
  EXPECT_FALSE(logoRef);  // the completion destroyed it at the frame's end
  scene.RunFor(2, kFrame);
  EXPECT_EQ(alphaAtCompletion.size(), 1u);
  EXPECT_EQ(Tweens::RunningCount(), 0u);
  EXPECT_TRUE(scene.Logs().Entries().empty()) << scene.Logs().Dump();
}

TEST(TweenKillTest, AKilledTweenStopsWhereItStandsAndNeverCallsBack) {
  struct Case {
    const char* what;
    // Gets both the handle and the group, because a tween can be ended through its handle, through
    // its target or by destroying the target.
    std::function<void(Tween&, AlphaGroup&)> kill;
  };
  const Case cases[] = {
      {"its object destroyed", [](Tween&, AlphaGroup& g) { SceneObject::Destroy(g.Owner()); }},
      {"its group destroyed", [](Tween&, AlphaGroup& g) { engine::Component::Destroy(g); }},
      {"Stop", [](Tween& t, AlphaGroup&) { t.Stop(); }},
      {"StopAllOn(object)", [](Tween&, AlphaGroup& g) { EXPECT_EQ(Tweens::StopAllOn(g.Owner()), 1); }},
      {"StopAllOn(group)", [](Tween&, AlphaGroup& g) { EXPECT_EQ(Tweens::StopAllOn(g), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestScene scene;
    AlphaGroup& group = SceneObject::Create("Logo").Add<AlphaGroup>();
    // Two of the cases destroy the group, so the alpha check further down goes through this Ref
    // and is skipped when it is empty.
    engine::Ref<AlphaGroup> groupRef = &group;
    int completed = 0;
    Tween tween = Tweens::Fade(group, 0, 0.5f).Then([&] { ++completed; });
    scene.Step(1, kFrame);
    // Stopping tweens on another object must find none and leave the fade running for the kill
    // that follows.
    EXPECT_EQ(Tweens::StopAllOn(SceneObject::Create("Unrelated")), 0);
    c.kill(tween, group);
    scene.RunFor(2, kFrame);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tween.IsRunning());
    EXPECT_EQ(Tweens::RunningCount(), 0u);
    if (groupRef) {
      // One frame ran before the kill, so alpha stays at 0.75^2 = 0.5625; a tween that had run on
      // would stand at 0 after these 2 s.
      EXPECT_FLOAT_EQ(groupRef->Alpha(), 0.5625f);
    }
    EXPECT_TRUE(scene.Logs().Entries().empty()) << scene.Logs().Dump();
  }
}

TEST_F(TweenTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
  std::vector<std::string> calls;
  // The throwing call and the one chained to it belong to one tween, and the next tween is due in
  // the same frame, so a single throw could cut off either of them.
  Tweens::After(0.25f, [] { throw std::runtime_error("delayed call failed"); })
      .Then([&] { calls.push_back("same tween"); });
  Tweens::After(0.25f, [&] { calls.push_back("next tween"); });
  scene.RunFor(1, kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"same tween", "next tween"}));
  EXPECT_EQ(scene.Logs().Count("delayed call failed", engine::LogType::Exception), 1);
}

TEST_F(TweenTest, TweensMadeDuringAFrameStartCountingFromTheNextFrame) {
  std::vector<double> firedAt;
  // Held in a std::function so that the lambda can name itself and schedule its next call, until
  // three times are recorded.
  std::function<void()> again = [&] {
    firedAt.push_back(scene.Clock().NowSeconds());
    if (firedAt.size() < 3) Tweens::After(5, again, true);
  };
  bool made = false;
  const int pass = scene.GetEngine().JoinPass(engine::FramePass::Frame, [&] {
    // The pass runs each frame, but std::exchange returns the old flag, so the first tween is made
    // just once, in the first frame.
    if (!std::exchange(made, true)) Tweens::After(5, again, true);
  });
  scene.RunFor(20, kFrame);
  // The handler refers to locals of this test, while the fixture's scene outlives them, so it has
  // to leave before the test body returns.
  scene.GetEngine().LeavePass(pass);
  // Made in the frame at 0.125 s, so the first call is due at 5.125 s.
  EXPECT_EQ(firedAt, (std::vector<double>{5.125, 10.125, 15.125}));
}

TEST(TweenRunTest, EachEngineRunGetsAFreshTweenSystemAndDropsItsTweensWhenItEnds) {
  int calls = 0;
  auto held = std::make_shared<int>(0);
  Tween old;
  {
    TestScene first;
    // The callback keeps its own copy of `held`, so the use count shows later whether the callback
    // itself was released.
    old = Tweens::After(1, [&calls, held] { ++calls; }, true);
    first.Step(1, kFrame);
    EXPECT_TRUE(old.IsRunning());
  }
  EXPECT_FALSE(old.IsRunning());
  EXPECT_EQ(held.use_count(), 1);  // the run's callbacks went with it
  EXPECT_EQ(Tweens::RunningCount(), 0u);

  TestScene second;
  // The handle comes from a run that has ended; using it while another engine runs must do nothing
  // and must not throw.
  old.Then([&] { calls += 100; });
  old.Stop();
  int fresh = 0;
  Tweens::After(1, [&] { ++fresh; }, true);
  second.RunFor(2, kFrame);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(fresh, 1);
}

TEST_F(TweenTest, EachHandleReachesItsOwnTweenAmongManyEndingAtDifferentFrames) {
  std::vector<Tween> handles;
  std::vector<int> done(6, 0);
  // Delays run from 0.125 s to 0.75 s, one frame apart, so the tweens end one by one while later
  // handles stay in use.
  for (int i = 0; i < 6; ++i) handles.push_back(Tweens::After(kFrame * (i + 1), [&done, i] { ++done[i]; }));
  handles[3].Stop();
  handles[4].Then([&done] { done[4] += 10; });
  scene.Step(3, kFrame);
  // The first three ended, the fourth was stopped; the rest run on.
  EXPECT_EQ((std::vector<bool>{handles[0].IsRunning(), handles[1].IsRunning(), handles[2].IsRunning(),
                               handles[3].IsRunning(), handles[4].IsRunning(), handles[5].IsRunning()}),
            (std::vector<bool>{false, false, false, false, true, true}));
  handles[0].Then([&done] { done[0] += 100; });  // ended: nothing
  handles[5].Stop();
  // Brings the clock to 0.875 s, past the longest delay of 0.75 s.
  scene.Step(4, kFrame);
  // The fifth entry is 1 from its own call plus 10 from the chained one; the two stopped tweens
  // stay at 0.
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1, 0, 11, 0}));
  EXPECT_EQ(Tweens::RunningCount(), 0u);
}

TEST(TweenRunTest, ACallbackDroppedWithItsRunMayStillAskAfterTweens) {
  // What a callback holds is released when the run ends; its destructor asks.
  struct AsksOnRelease {
    Tween other;
    bool* asked;
    ~AsksOnRelease() {
      *asked = true;
      other.Stop();
      EXPECT_FALSE(other.IsRunning());
    }
  };
  bool asked = false;
  {
    TestScene run;
    const Tween other = Tweens::After(5, [] {});
    auto holder = std::make_shared<AsksOnRelease>(AsksOnRelease{other, &asked});
    Tweens::After(5, [holder] {});
    holder.reset();
    run.Step(1, kFrame);
  }
  EXPECT_TRUE(asked);
}

TEST(TweenInputTest, BadDurationsAndAMissingEngineGiveClearErrors) {
  try {
    // Must come before the TestScene below, since the error depends on no engine running.
    Tweens::After(1, [] {});
    ADD_FAILURE() << "no error without an engine";
  } catch (const engine::StateError& e) {
    EXPECT_STREQ(e.what(), "TWEEN: no engine is running; tweens belong to an engine's run");
  }
  TestScene scene;
  AlphaGroup& group = SceneObject::Create("Logo").Add<AlphaGroup>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    // NaN has its own row because it compares false with everything, so a plain "less than 0" test
    // would let it through.
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[] { Tweens::After(-1, [] {}); }, "TWEEN: a delayed call's seconds must be 0 or more, got -1"},
      {[&] { Tweens::Fade(group, 0, nan); }, "TWEEN: a fade's seconds must be 0 or more, got nan"},
      {[&] { Tweens::Fade(group, inf, 1); }, "TWEEN: a fade's alpha must be finite, got inf"},
  };
  for (const auto& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.message << ": no error";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The rejected calls must not leave a half-made tween behind.
  EXPECT_EQ(Tweens::RunningCount(), 0u);
}

}  // namespace
