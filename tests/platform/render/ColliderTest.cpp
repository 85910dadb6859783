// Trigger overlaps: which pairs are told and in what order, checked against
// every pair tested by hand, and a collider's teardown in the middle of the
// list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/render/Collider.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::BoxCollider;
using engine::ObjectId;
using engine::SceneObject;

// One notification: began (or ended), the object told, the other collider.
using Heard = std::tuple<bool, ObjectId, ObjectId>;

class Listener final : public engine::Behaviour, public engine::ColliderEvents {
 public:
  std::vector<Heard>* log = nullptr;
  void OverlapBegan(BoxCollider& other) override { log->emplace_back(true, Owner().Id(), other.Id()); }
  void OverlapEnded(BoxCollider& other) override { log->emplace_back(false, Owner().Id(), other.Id()); }
};

ObjectId OwnerOf(ObjectId collider) {
  return static_cast<BoxCollider*>(engine::Object::Lookup(collider))->Owner().Id();
}

struct Box {
  SceneObject* object;
  BoxCollider* collider;
};

Box MakeBox(std::vector<Heard>& log, engine::Vector3 at, engine::Vector3 size, bool trigger) {
  SceneObject& o = SceneObject::Create("Box");
  o.GetTransform().SetLocalPosition(at);
  auto& c = o.Add<BoxCollider>();
  c.size = size;
  c.isTrigger = trigger;
  o.Add<Listener>().log = &log;
  return {&o, &c};
}

using Pairs = std::set<std::pair<ObjectId, ObjectId>>;

// Every pair of live colliders on different objects, a trigger among them, whose boxes overlap.
Pairs Overlapping(const std::vector<Box>& boxes) {
  Pairs pairs;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const BoxCollider& a = *boxes[i].collider;
      const BoxCollider& b = *boxes[j].collider;
      if (!a.IsLive() || !b.IsLive() || (!a.isTrigger && !b.isTrigger)) continue;
      if (&a.Owner() != &b.Owner() && a.Overlaps(b)) pairs.insert(std::minmax(a.Id(), b.Id()));
    }
  }
  return pairs;
}

// What a frame going from `before` to `after` tells: the ended pairs, then
// the begun ones, each in the order of the pairs' handles; within a pair the
// first collider's object hears of the second, then the second's of the first.
std::vector<Heard> Told(const Pairs& before, const Pairs& after) {
  std::vector<Heard> told;
  for (const auto& [a, b] : before) {
    if (after.count({a, b})) continue;
    told.emplace_back(false, OwnerOf(a), b);
    told.emplace_back(false, OwnerOf(b), a);
  }
  for (const auto& [a, b] : after) {
    if (before.count({a, b})) continue;
    told.emplace_back(true, OwnerOf(a), b);
    told.emplace_back(true, OwnerOf(b), a);
  }
  return told;
}

TEST(ColliderOverlapTest, EachFrameTellsTheEndedPairsThenTheBegunOnesInPairOrder) {
  testing_support::TestScene scene;
  std::vector<Heard> log;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-6, 6), extent(0.2f, 3);
  std::vector<Box> boxes;
  for (int i = 0; i < 80; ++i) {
    boxes.push_back(MakeBox(log, {place(random), place(random), place(random) / 3}, {extent(random), extent(random), extent(random)},
                            i % 3 == 0));
  }
  // A huge trigger, one without size, one of infinite size, two on one object.
  boxes.push_back(MakeBox(log, {0, 0, 0}, {40, 1, 1}, true));
  boxes.push_back(MakeBox(log, {1, 1, 0}, {0, 0, 0}, true));
  const float infinite = std::numeric_limits<float>::infinity();
  boxes.push_back(MakeBox(log, {9, 9, 9}, {infinite, infinite, infinite}, false));
  Box shared = MakeBox(log, {2, 2, 0}, {2, 2, 2}, true);
  boxes.push_back(shared);
  auto& second = shared.object->Add<BoxCollider>();
  second.isTrigger = true;
  boxes.push_back({shared.object, &second});

  Pairs before;
  for (int frame = 0; frame < 12; ++frame) {
    log.clear();
    scene.Step();
    const Pairs after = Overlapping(boxes);
    ASSERT_EQ(log, Told(before, after)) << "frame " << frame;
    if (frame == 0) {
      ASSERT_GT(after.size(), 40u) << "the scene overlaps enough to show the order";
    }
    before = after;
    for (std::size_t i = 0; i < 80; i += 1 + frame % 3) {  // move some, switch one off and on
      boxes[i].object->GetTransform().SetLocalPosition({place(random), place(random), place(random) / 3});
    }
    boxes[frame].collider->SetEnabled(frame % 2 == 0);
  }
}

TEST(ColliderOverlapTest, TornDownCollidersLeaveTheListInCreationOrderAndEndTheirPairsQuietly) {
  testing_support::TestScene scene;
  std::vector<Heard> log;
  std::vector<Box> boxes;
  for (int i = 0; i < 10; ++i) boxes.push_back(MakeBox(log, {static_cast<float>(i), 0, 0}, {1.5f, 1, 1}, true));
  scene.Step();
  for (int i : {1, 2, 4, 5, 7, 8}) engine::Component::Destroy(*boxes[i].collider);  // more than half of the list
  scene.Step();
  log.clear();
  scene.Step();
  EXPECT_TRUE(log.empty()) << "a pair whose other collider is gone ends without a word";
  const Box late = MakeBox(log, {20, 0, 0}, {1, 1, 1}, false);
  const std::vector<BoxCollider*> expected{boxes[0].collider, boxes[3].collider, boxes[6].collider,
                                           boxes[9].collider, late.collider};
  EXPECT_EQ(BoxCollider::Live(), expected);
  boxes[6].object->GetTransform().SetLocalPosition({3.5f, 0, 0});
  scene.Step();
  const std::pair<ObjectId, ObjectId> pair = std::minmax(boxes[3].collider->Id(), boxes[6].collider->Id());
  EXPECT_EQ(log, (std::vector<Heard>{{true, OwnerOf(pair.first), pair.second}, {true, OwnerOf(pair.second), pair.first}}));
}

}  // namespace
