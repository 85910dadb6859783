// Notification forwarding from real pointer input on a collider, overlaps,
// the periodic callback and the free toggle's lazily copied hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/BehaviourFrame.h"
#include "components/ToggleFree.h"
#include "components/UpdateComponent.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Input;
using engine::PointerButton;
using engine::SceneObject;

constexpr double kFrame = 1.0 / 16.0;

// Each hook appends one word to a list held by reference, so a test can compare the whole sequence
// of calls at once. The list belongs to the test and must be alive whenever a hook can run.
class Recorder : public GamePlugin::BehaviourDelegate {
 public:
  explicit Recorder(std::vector<std::string>& heard) : heard_(heard) {}
  void OnStarted() override { heard_.push_back("started"); }
  void OnClicked() override { heard_.push_back("clicked"); }
  void OnPressReleased() override { heard_.push_back("released"); }
  void OnHoverStay() override { heard_.push_back("stay"); }
  void OnHoverExited() override { heard_.push_back("exited"); }
  void OnHoverEntered() override { heard_.push_back("entered"); }
  void OnPressDragged() override { heard_.push_back("dragged"); }
  void OnPressed() override { heard_.push_back("pressed"); }
  // The other collider's owner goes into the entry, so the log also proves which of the two
  // colliders was passed.
  void OnOverlapBegin(engine::BoxCollider* other) override { heard_.push_back("begin " + other->Owner().Name()); }
  void OnOverlapEnd(engine::BoxCollider* other) override { heard_.push_back("end " + other->Owner().Name()); }

 private:
  std::vector<std::string>& heard_;
};

// The screen is 200 by 100, so pixel (100, 50) looks straight down +z and hits the box, which is
// centred at z = 10 and spans -1 to 1 in x and y. The scene is made first in the constructor
// because the objects are created into it. The frame pointer is borrowed from the target object.
struct ColliderScene {
  ColliderScene() {
    engine::AppSettings settings;
    settings.screenWidth = 200;
    settings.screenHeight = 100;
    scene = std::make_unique<testing_support::TestScene>(settings);
    SceneObject::Create("Camera").Add<engine::Camera>();  // at the origin, looking along +z
    SceneObject& target = SceneObject::Create("Target");
    target.GetTransform().SetLocalPosition({0, 0, 10});
    target.Add<engine::BoxCollider>().size = {2, 2, 2};
    frame = &target.Add<GamePlugin::BehaviourFrame>();
  }
  std::unique_ptr<testing_support::TestScene> scene;
  GamePlugin::BehaviourFrame* frame = nullptr;
};

// One input change is queued per frame, so the expected list splits by frame: started; entered,
// stay; stay, pressed, dragged; stay, released, clicked; stay, pressed, dragged; exited, dragged;
// released. A held press keeps dragging after the pointer leaves, and a release off the box gives
// no click.
TEST(BehaviourFrameTest, RealPointerInputOnAColliderReachesTheHooksInOrder) {
  ColliderScene s;
  std::vector<std::string> heard;
  s.frame->SetDelegate(std::make_shared<Recorder>(heard));
  Input::QueuePointer({0, 0});  // off the box
  s.scene->Step(1, kFrame);
  Input::QueuePointer({100, 50});  // the centre: onto the box
  s.scene->Step(1, kFrame);
  Input::QueuePress(PointerButton::Left);
  s.scene->Step(1, kFrame);
  Input::QueueRelease(PointerButton::Left);
  s.scene->Step(1, kFrame);
  Input::QueuePress(PointerButton::Left);
  s.scene->Step(1, kFrame);
  Input::QueuePointer({0, 0});  // off, still held
  s.scene->Step(1, kFrame);
  Input::QueueRelease(PointerButton::Left);
  s.scene->Step(1, kFrame);
  EXPECT_EQ(heard, (std::vector<std::string>{"started", "entered", "stay", "stay", "pressed", "dragged", "stay",
                                             "released", "clicked", "stay", "pressed", "dragged", "exited",
                                             "dragged", "released"}));
}

TEST(BehaviourFrameTest, ALateReceiverMissesTheFirstFrameAndAHookMayDetachItsOwnReceiver) {
  ColliderScene s;
  // This frame runs without a receiver, so its "started" goes to nobody and is not repeated for
  // the one set later.
  s.scene->Step(1, kFrame);
  std::vector<std::string> heard;
  struct Detacher : Recorder {
    using Recorder::Recorder;
    GamePlugin::BehaviourFrame* frame = nullptr;
    void OnHoverEntered() override {
      frame->SetDelegate(nullptr);  // this receiver stays alive to the end of the hook
      // This still uses the receiver's own list after the frame has let go of it, which works only
      // if the caller holds a reference for the length of the hook.
      Recorder::OnHoverEntered();
    }
  };
  auto receiver = std::make_shared<Detacher>(heard);
  receiver->frame = s.frame;
  s.frame->SetDelegate(receiver);
  // With the test's own reference gone, the frame's delegate is what keeps the receiver alive, so
  // detaching inside the hook really puts its lifetime to the test.
  receiver.reset();
  Input::QueuePointer({100, 50});
  // Three frames over the box would also bring "stay" entries; detaching in the first hook
  // silences even the one due in that same frame.
  s.scene->Step(3, kFrame);
  EXPECT_EQ(heard, std::vector<std::string>{"entered"});
  EXPECT_EQ(s.frame->m_Delegate, nullptr);
}

TEST(BehaviourFrameTest, AnOverlapReachesBothObjectsWithTheOtherCollider) {
  ColliderScene s;
  std::vector<std::string> target, mover;
  s.frame->SetDelegate(std::make_shared<Recorder>(target));
  SceneObject& other = SceneObject::Create("Mover");
  other.GetTransform().SetLocalPosition({5, 0, 10});
  // Only the mover is a trigger, yet both objects are expected to hear about the overlap.
  other.Add<engine::BoxCollider>().isTrigger = true;
  other.Add<GamePlugin::BehaviourFrame>().SetDelegate(std::make_shared<Recorder>(mover));
  s.scene->Step(1, kFrame);
  // At x = 1 the mover's centre lies on the face of the target's box, so the two overlap; at x = 5
  // they are well apart.
  other.GetTransform().SetLocalPosition({1, 0, 10});
  // The second step shows that a lasting overlap is reported once, not on each frame.
  s.scene->Step(2, kFrame);
  other.GetTransform().SetLocalPosition({5, 0, 10});
  s.scene->Step(1, kFrame);
  EXPECT_EQ(target, (std::vector<std::string>{"started", "begin Mover", "end Mover"}));
  EXPECT_EQ(mover, (std::vector<std::string>{"started", "begin Target", "end Target"}));
}

TEST(UpdateComponentTest, ThePeriodCountsPlayTimeWithoutCatchingUp) {
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Ticker");
  auto& ticker = object.Add<GamePlugin::UpdateComponent>();
  std::vector<int> calls;
  int frame = 0;
  GamePlugin::ComponentUpdateFun fun;
  // The callback reads the frame counter by reference, so both the counter and the list have to
  // outlive the ticker's last call. The loops below advance this same variable instead of
  // declaring their own.
  fun.Add([&](engine::Transform& t) {
    EXPECT_EQ(&t, &object.GetTransform());
    calls.push_back(frame);
  });
  ticker.m_FrameTime = 0.5f;
  ticker.SetUpdateFun(fun, false);
  for (frame = 1; frame <= 3; ++frame) scene.Step(1, 0.2);
  EXPECT_TRUE(calls.empty()) << "installed but off";
  EXPECT_EQ(ticker.Timer(), 0);
  ticker.m_IsActived = true;
  // The counter is already 4 here, left there by the loop above, so the numbering of frames runs
  // on.
  for (; frame <= 10; ++frame) scene.Step(1, 0.2);
  // The first active frame calls at once. After that 0.2, 0.4 and 0.6 s go by, so the 0.5 s period
  // is passed on the third frame, giving 7 and then 10. The 0.1 s left over is not credited to the
  // next period.
  EXPECT_EQ(calls, (std::vector<int>{4, 7, 10}));
  // A period of zero means a call on each frame.
  ticker.m_FrameTime = 0;
  calls.clear();
  for (frame = 11; frame <= 12; ++frame) scene.Step(1, 0.2);
  EXPECT_EQ(calls, (std::vector<int>{11, 12}));
}

TEST(ToggleFreeTest, HooksAreCopiedFromTheClassWideDefaultsAtTheFirstEventThatFindsThemEmpty) {
  testing_support::TestScene scene;
  std::vector<std::string> heard;
  // The return type is spelled out because plain deduction would drop the reference and return a
  // copy of the toggle. The controls are 50 wide, so First takes x from 0 to 50 and Second from
  // 100 to 150, while x = 300 hits neither.
  auto make = [](const char* name, float x) -> GamePlugin::ToggleFree& {
    SceneObject& o = SceneObject::Create(name);
    auto& layout = o.Add<engine::RectLayout>();
    layout.pivot = {0, 0};
    layout.anchoredPosition = {x, 0};
    layout.sizeDelta = {50, 50};
    o.Add<engine::Image>();
    return o.Add<GamePlugin::ToggleFree>();
  };
  GamePlugin::ToggleFree& first = make("First", 0);
  // The default hooks are static and shared by all toggles in the process, so the test starts by
  // emptying them.
  GamePlugin::ToggleFree::onEnter2.Clear();
  GamePlugin::ToggleFree::onExit2.Clear();
  GamePlugin::ToggleFree::onSelect.Clear();
  GamePlugin::ToggleFree::onSelect2.Clear();
  // The pointer move is only queued, and the frame that follows turns it into enter and exit
  // events.
  auto hover = [&](float x) {
    Input::QueuePointer({x, 10});
    scene.Step(1, kFrame);
  };
  hover(10);  // both empty: only the toggle's own handling
  hover(300);
  GamePlugin::ToggleFree::onEnter2.Add([&](GamePlugin::ToggleFree& t) { heard.push_back("enter2 " + t.Owner().Name()); });
  hover(10);  // copied now and called
  GamePlugin::ToggleFree::onEnter2.Clear();
  GamePlugin::ToggleFree::onEnter2.Add([&](GamePlugin::ToggleFree& t) { heard.push_back("new " + t.Owner().Name()); });
  hover(300);
  hover(10);  // the first keeps its copy
  GamePlugin::ToggleFree& second = make("Second", 100);
  (void)second;
  hover(110);  // a later control picks up the new default
  GamePlugin::ToggleFree::onSelect2.Add([&](GamePlugin::ToggleFree& t) { heard.push_back("select2 " + t.Owner().Name()); });
  Input::QueuePress(PointerButton::Left);
  scene.Step(1, kFrame);
  GamePlugin::ToggleFree::onSelect.Clear();
  GamePlugin::ToggleFree::onSelect.Add([&](GamePlugin::ToggleFree& t) { heard.push_back("select " + t.Owner().Name()); });
  // Releasing and moving in the same frame takes the pointer from Second to First, which adds the
  // third "enter2 First".
  Input::QueueRelease(PointerButton::Left);
  Input::QueuePointer({10, 10});
  scene.Step(1, kFrame);
  Input::QueuePress(PointerButton::Left);
  scene.Step(1, kFrame);
  // First says "enter2" all three times although the default was replaced after its first copy. On
  // the last press the onSelect2 default is still set, but only the onSelect hook is heard.
  EXPECT_EQ(heard, (std::vector<std::string>{"enter2 First", "enter2 First", "new Second", "select2 Second",
                                             "enter2 First", "select First"}));
  EXPECT_TRUE(first.isOn == false);
  // The added hooks capture this test's local list by reference, so they must not stay in the
  // static defaults after it returns.
  GamePlugin::ToggleFree::onEnter2.Clear();
  GamePlugin::ToggleFree::onSelect.Clear();
  GamePlugin::ToggleFree::onSelect2.Clear();
}

}  // namespace
