// The services that hold a frame pass: they run in the order the passes are
// written whichever was made first, a probe runs after its pass's service,
// what a pass's work throws is logged, a pass takes one service, and the
// lists the services keep end with the run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/ColliderPointer.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectLayout.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::FramePass;
using engine::SceneObject;

// Steps whole frames through a test scene and compares the order in which pointer receivers and
// pass callbacks append to one list of strings. The list belongs to the test body; both hover
// behaviours reach it through a raw pointer that the builders below set right after Add. The last
// test turns from order to registration: it asks for a second service on a held pass, then looks
// at the live lists after the run has ended and in a new run.
class UiHover final : public engine::Behaviour, public engine::PointerEnterReceiver {
 public:
  std::vector<std::string>* heard = nullptr;
  void PointerEntered(const engine::PointerEvent&) override { heard->push_back("ui pointer"); }
};

class ColliderHover final : public engine::Behaviour, public engine::ColliderEvents {
 public:
  // Has to be set before the first frame that delivers a pointer event, since the receiver writes
  // through it unchecked.
  std::vector<std::string>* heard = nullptr;
  void PointerEntered() override { heard->push_back("collider pointer"); }
};

// On a 200 by 100 screen the centre is (100, 50), the point at which the ordering test queues its
// pointer.
engine::AppSettings Screen() {
  engine::AppSettings settings;
  settings.screenWidth = 200;
  settings.screenHeight = 100;
  return settings;
}

// A box in front of the camera, under the screen's centre.
void MakeBox(std::vector<std::string>& heard) {
  SceneObject::Create("Camera").Add<engine::Camera>();  // at the origin, looking along +z
  SceneObject& box = SceneObject::Create("Box");
  box.GetTransform().SetLocalPosition({0, 0, 10});
  // Two units wide around z = 10, so the ray through the screen's centre, which runs along +z from
  // the origin, meets it.
  box.Add<engine::BoxCollider>().size = {2, 2, 2};
  box.Add<ColliderHover>().heard = &heard;
}

// A UI node over the whole screen.
void MakeNode(std::vector<std::string>& heard) {
  SceneObject& node = SceneObject::Create("Node");
  auto& layout = node.Add<engine::RectLayout>();
  // With pivot and anchors at zero the rectangle starts at the screen's corner and spans x 0 to
  // 200 and y 0 to 100, so (100, 50) lies inside it.
  layout.pivot = layout.anchorMin = layout.anchorMax = {0, 0};
  layout.sizeDelta = {200, 100};
  node.Add<engine::Image>();
  node.Add<UiHover>().heard = &heard;
}

TEST(PassServiceTest, TheUiPointerRunsBeforeTheColliderPointerWhicheverWasMadeFirst) {
  for (const bool colliderFirst : {true, false}) {
    testing_support::TestScene scene(Screen());
    std::vector<std::string> heard;
    if (colliderFirst) MakeBox(heard);
    MakeNode(heard);
    if (!colliderFirst) MakeBox(heard);
    // Joins the UI pointer's own pass. Its entry between the other two shows both that the service
    // precedes the callbacks of its pass and that the collider pass comes later.
    const int probe = scene.GetEngine().JoinPass(FramePass::UiPointer, [&] { heard.push_back("probe"); });
    engine::Input::QueuePointer({100, 50});
    scene.Step();
    // The callback holds `heard` by reference, and `heard` is destroyed before the scene, so the
    // callback is taken out while the list still exists.
    scene.GetEngine().LeavePass(probe);
    EXPECT_EQ(heard, (std::vector<std::string>{"ui pointer", "probe", "collider pointer"}))
        << (colliderFirst ? "the collider made first" : "the UI node made first");
  }
}

TEST(PassServiceTest, WhatThePassWorkThrowsIsLoggedWithThePassAndTheFrameGoesOn) {
  testing_support::TestScene scene;
  std::vector<std::string> heard;
  engine::Engine& engine = scene.GetEngine();
  // The throwing callback joins first, so "same pass" in the list proves that the later callbacks
  // of that pass still ran.
  const int ids[] = {engine.JoinPass(FramePass::Frame, [] { throw std::runtime_error("probe failed"); }),
                     engine.JoinPass(FramePass::Frame, [&] { heard.push_back("same pass"); }),
                     engine.JoinPass(FramePass::AfterFrame, [&] { heard.push_back("next pass"); })};
  scene.Step();
  for (const int id : ids) engine.LeavePass(id);
  // With every callback gone this frame must add nothing; one that stayed would show up as a
  // second entry or a second logged exception.
  scene.Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"same pass", "next pass"}));
  EXPECT_EQ(scene.Logs().Count("probe failed (in pass \"frame\")", engine::LogType::Exception), 1);
}

// Claims a pass that is already held. RunPass is empty because the test expects the service to be
// refused before it can run.
class SecondColliderPointer final : public engine::PassService {
 public:
  explicit SecondColliderPointer(engine::Engine& engine) : PassService(engine, FramePass::ColliderPointer) {}

 private:
  void RunPass() override {}
};

TEST(PassServiceTest, APassTakesOneServiceAndTheRunsListsEndWithTheRun) {
  {
    testing_support::TestScene scene(Screen());
    std::vector<std::string> heard;
    MakeBox(heard);
    EXPECT_THROW(scene.GetEngine().Service<SecondColliderPointer>(), engine::StateError) << "the collider pointer holds it";
    // The refused service is not kept: a later look-up finds nothing.
    EXPECT_EQ(scene.GetEngine().FindService<SecondColliderPointer>(), nullptr);
    EXPECT_EQ(engine::BoxCollider::Live().size(), 1u);
    EXPECT_EQ(engine::Camera::Rendering().size(), 1u);
  }
  EXPECT_TRUE(engine::BoxCollider::Live().empty()) << "no engine runs";
  EXPECT_TRUE(engine::Camera::Rendering().empty());
  testing_support::TestScene next(Screen());
  EXPECT_TRUE(engine::BoxCollider::Live().empty()) << "a new run starts with none";
  EXPECT_TRUE(engine::Camera::Rendering().empty());
  // FindService only looks, it does not make the service, and no collider was added in this run.
  EXPECT_EQ(next.GetEngine().FindService<engine::ColliderPointer>(), nullptr);
}

}  // namespace
