// The per-object data store: the slot, the key table created on first use,
// and one store per object.
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "launcher/DataComponent.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using GamePlugin::DataComponent;

TEST(DataComponent, AFreshStoreHoldsNothingAndReadingCreatesNoTable) {
  DataComponent store;
  EXPECT_FALSE(store.GetObject().has_value());
  // Looking up a key before a table exists gives an empty std::any instead of throwing, and the
  // next line shows that the lookup left no table behind.
  EXPECT_FALSE(store.GetObject("CHANNELID").has_value());
  EXPECT_FALSE(store.HasTable());

  DataComponent withSlot(std::any(7));
  EXPECT_EQ(std::any_cast<int>(withSlot.GetObject()), 7);
  EXPECT_FALSE(withSlot.HasTable());
}

TEST(DataComponent, TheSameKeyTwiceKeepsTheSecondValueAndKeysAreExactText) {
  DataComponent store;
  store.AddObject("Fov", 60.0f);
  store.AddObject("Fov", 75.5f);
  // any_cast needs the exact stored type, here float, and throws for another one. 75.5 has an
  // exact binary form, so plain equality is enough.
  EXPECT_EQ(std::any_cast<float>(store.GetObject("Fov")), 75.5f);
  EXPECT_FALSE(store.GetObject("fov").has_value());
  EXPECT_FALSE(store.GetObject("Fov ").has_value());
}

TEST(DataComponent, NoneCanBeStoredAndReadsAsNone) {
  DataComponent store;
  store.AddObject("CHANNELID", std::string("quick"));
  // An empty value does not remove the table. By its result alone, GetObject cannot tell a key
  // stored as none from a key never added.
  store.AddObject("CHANNELID", std::any());
  EXPECT_TRUE(store.HasTable());
  EXPECT_FALSE(store.GetObject("CHANNELID").has_value());
}

TEST(DataComponent, TheSlotAndTheTableAreIndependent) {
  DataComponent store;
  // Wrapped in std::string because a bare literal would be held as const char*, and the any_cast
  // below would throw.
  store.SetObject(std::string("slot"));
  EXPECT_FALSE(store.HasTable()) << "setting the slot creates no table";
  store.AddObject("key", 1);
  EXPECT_EQ(std::any_cast<std::string>(store.GetObject()), "slot");
  store.SetObject(2);
  EXPECT_EQ(std::any_cast<int>(store.GetObject("key")), 1);
  EXPECT_EQ(std::any_cast<int>(store.GetObject()), 2);
}

TEST(DataComponent, OnObjectAddsOneStoreAndReusesIt) {
  testing_support::TestScene scene;
  engine::SceneObject& object = engine::SceneObject::Create("Holder");
  DataComponent& first = DataComponent::OnObject(object);
  first.AddObject("CHANNELID", std::string("jxun"));
  DataComponent& again = DataComponent::OnObject(object);
  // Comparing addresses proves the same store came back; the count below also rules out a second
  // one added beside it.
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(object.GetAll<DataComponent>().size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(again.GetObject("CHANNELID")), "jxun");
}

}  // namespace
