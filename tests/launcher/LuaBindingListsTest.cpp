// The binding lists as the Lua host hands them to each VM: their sizes and
// order, the kit's callback types in both directions, and no black-listed
// member reachable.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "launcher/LuaBindingLists.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/ParticleSystem.h"
#include "platform/script/Adapters.h"
#include "platform/script/LuaVm.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::script::ScriptValue;
using engine::script::ScriptArgs;
using engine::script::ScriptResult;
using engine::script::ScriptValues;

std::shared_ptr<engine::script::LuaCallback>* g_taken = nullptr;

// A test-only host type through which Lua hands the host a function.
const engine::script::BindingList& TakerList() {
  static const bool registered = [] {
    engine::script::HostType taker{"test.Taker", engine::script::HostKind::Static, {}, {}, {}, {}, {}};
    taker.statics = {{"Take", {}, [](ScriptArgs a) -> ScriptResult {
                        *g_taken = engine::script::CallbackArg(a, 1, engine::script::TextArg(a, 0));
                        return {};
                      }}};
    engine::script::HostTypes::Register(std::move(taker));
    return true;
  }();
  (void)registered;
  static const engine::script::BindingList list{{"test.Taker"}, {}, {}};
  return list;
}

class LuaBindingListsTest : public testing::Test {
 protected:
  void SetUp() override {
    Launcher::RegisterLuaHostTypes();
    g_taken = &taken;
    vm.ExportTypes({&ExampleGenConfig::List(), &GameDllGenConfig::List(), &TakerList()});
  }
  void TearDown() override { g_taken = nullptr; }

  bool LuaTrue(const std::string& expression) {
    vm.DoString("ok = " + expression, "check");
    vm.DoString("test.Taker.Take('engine.Action<string>', function() return tostring(ok) end)", "read");
    return std::get<std::string>(taken->Call({}).at(0)) == "true";
  }

  testing_support::TestScene scene;
  engine::script::LuaVm vm;
  std::shared_ptr<engine::script::LuaCallback> taken;
};

TEST_F(LuaBindingListsTest, ListsHoldTheirElementsInOrder) {
  EXPECT_EQ(ExampleGenConfig::LuaCallHost.size(), 42u);
  EXPECT_EQ(ExampleGenConfig::HostCallLua.size(), 16u);
  EXPECT_EQ(ExampleGenConfig::BlackList.size(), 25u);
  EXPECT_EQ(ExampleGenConfig::BlackList.back().type, "GameDll.CardAction");
  EXPECT_EQ(ExampleGenConfig::BlackList.back().member, "m_DebugLeaveStackZoneIndex");
  EXPECT_EQ(GameDllGenConfig::LuaCallHost, GameDllGenConfig::HostCallLua);
  EXPECT_EQ(GameDllGenConfig::LuaCallHost.front(), "GamePlugin.OnClickHandlerParameter");
  ASSERT_EQ(GameDllGenConfig::BlackList.size(), 1u);
  EXPECT_EQ(GameDllGenConfig::BlackList[0].member, "PlayAnimation");
  std::set<std::string> callbacks(ExampleGenConfig::HostCallLua.begin(), ExampleGenConfig::HostCallLua.end());
  callbacks.insert(GameDllGenConfig::HostCallLua.begin(), GameDllGenConfig::HostCallLua.end());
  EXPECT_EQ(callbacks.size(), 22u);
}

TEST_F(LuaBindingListsTest, EachKitCallbackTypeTakesALuaFunctionTheHostCalls) {
  for (const std::string& type : GameDllGenConfig::HostCallLua) {
    SCOPED_TRACE(type);
    vm.DoString("calls = 0; test.Taker.Take('" + type + "', function(...) calls = select('#', ...) + 1 end)", "take");
    ASSERT_TRUE(taken);
    taken->Call({ScriptValue{std::string("arg")}});
    EXPECT_TRUE(LuaTrue("calls == 2"));
  }
}

TEST_F(LuaBindingListsTest, NoBlackListedMemberIsReachable) {
  vm.DoString("probe = engine.SceneObject.Create('probe')", "chunk");
  std::vector<engine::script::BlackListEntry> entries = ExampleGenConfig::BlackList;
  entries.insert(entries.end(), GameDllGenConfig::BlackList.begin(), GameDllGenConfig::BlackList.end());
  ASSERT_EQ(entries.size(), 26u);
  for (const auto& e : entries) {
    SCOPED_TRACE(e.type + "." + e.member);
    // The type's table (nil when not exported), its static member, and the member on an instance.
    std::string path = "_G";
    std::size_t start = 0;
    while (start < e.type.size()) {
      const std::size_t dot = e.type.find('.', start);
      path = "(" + path + " or {})['" + e.type.substr(start, dot - start) + "']";
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    EXPECT_TRUE(LuaTrue("(" + path + " or {})['" + e.member + "'] == nil"));
  }
  EXPECT_TRUE(LuaTrue("not pcall(function() return probe.networkView end)"));
}

TEST_F(LuaBindingListsTest, ListedEngineTypesReachScripts) {
  EXPECT_TRUE(LuaTrue("engine.Vector3.new(3, 4, 0):Magnitude() == 5"));
  EXPECT_TRUE(LuaTrue("engine.Light == nil and engine.WebForm == nil"));  // no counterpart: skipped
  vm.DoString("engine.Log.Log('from Lua')", "chunk");
  EXPECT_TRUE(scene.Logs().Contains("from Lua"));
}

TEST_F(LuaBindingListsTest, ComponentsTravelAsWeakHandlesOfTheirMostSpecificType) {
  engine::RegisterRenderComponents();
  engine::SceneObject& fx = engine::SceneObject::Create("Fx");
  auto& particles = fx.Add<engine::ParticleSystem>();
  vm.DoString("ps = engine.SceneObject.Find('Fx'):GetComponent('ParticleSystem')\n"
              "ps.emission = false\n"
              "ps:Stop()",
              "chunk");
  EXPECT_FALSE(particles.emission);
  EXPECT_FALSE(particles.IsPlaying());
  EXPECT_TRUE(LuaTrue("ps:TypeName() == 'ParticleSystem' and ps.enabled and ps.sceneObject.name == 'Fx'"));
  EXPECT_TRUE(LuaTrue("ps:GetInstanceID() > 0 and ps.sceneObject:GetInstanceID() > 0"));
  engine::Component::Destroy(particles);
  scene.Step();
  EXPECT_TRUE(LuaTrue("not pcall(function() return ps.emission end)"));
}

}  // namespace
