// bench_engine's section: calls from Lua into exported members. Each figure
// is a Lua loop calling one exported member of the launcher's host types,
// beside the same loop calling a hand-registered lua_CFunction that does
// the same work in the same Lua state: a vector's `Add`, a vector's field
// read and `enabled` on a component handle.
#include <lua.hpp>

#include <chrono>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/EngineBench.h"
#include "launcher/LuaBindingLists.h"
#include "launcher/LuaLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Values.h"
#include "platform/script/LuaVm.h"
#include "platform/script/VmCore.h"
#include "tests/testing/TestScene.h"

namespace bench {
namespace {

// The hand-registered counterparts: a vector held in its userdata, a
// component held by its id, each with an __index function that looks up its
// methods first and then its fields, as an exported type's does.
const char* const kHandVector = "bench.HandVector3";
const char* const kHandComponent = "bench.HandComponent";

engine::Vector3& CheckVector(lua_State* L, int index) {
  return *static_cast<engine::Vector3*>(luaL_checkudata(L, index, kHandVector));
}

void PushVector(lua_State* L, const engine::Vector3& v) {
  *static_cast<engine::Vector3*>(lua_newuserdatauv(L, sizeof(engine::Vector3), 0)) = v;
  luaL_setmetatable(L, kHandVector);
}

int HandVectorNew(lua_State* L) {
  PushVector(L, {static_cast<float>(luaL_checknumber(L, 1)), static_cast<float>(luaL_checknumber(L, 2)),
                 static_cast<float>(luaL_checknumber(L, 3))});
  return 1;
}

int HandVectorAdd(lua_State* L) {
  const engine::Vector3& v = CheckVector(L, 1);
  const engine::Vector3& w = CheckVector(L, 2);
  PushVector(L, {v.x + w.x, v.y + w.y, v.z + w.z});
  return 1;
}

// Upvalue 1: the methods.
int HandVectorIndex(lua_State* L) {
  const engine::Vector3& v = CheckVector(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  const std::string_view key = luaL_checkstring(L, 2);
  if (key == "x") {
    lua_pushnumber(L, v.x);
  } else if (key == "y") {
    lua_pushnumber(L, v.y);
  } else if (key == "z") {
    lua_pushnumber(L, v.z);
  } else {
    return luaL_error(L, "no field %s", key.data());
  }
  return 1;
}

int HandComponentOf(lua_State* L) {
  *static_cast<engine::ObjectId*>(lua_newuserdatauv(L, sizeof(engine::ObjectId), 0)) =
      static_cast<engine::ObjectId>(luaL_checkinteger(L, 1));
  luaL_setmetatable(L, kHandComponent);
  return 1;
}

int HandComponentIndex(lua_State* L) {
  const engine::ObjectId id = *static_cast<engine::ObjectId*>(luaL_checkudata(L, 1, kHandComponent));
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  const std::string_view key = luaL_checkstring(L, 2);
  if (key != "enabled") return luaL_error(L, "no field %s", key.data());
  auto* behaviour = dynamic_cast<engine::Behaviour*>(engine::Object::Lookup(id));
  if (!behaviour) return luaL_error(L, "the component was destroyed");
  lua_pushboolean(L, behaviour->IsEnabled());
  return 1;
}

void RegisterHandType(lua_State* L, const char* name, lua_CFunction index, const luaL_Reg* methods) {
  luaL_newmetatable(L, name);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_pushcclosure(L, index, 1);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

// Registers the hand-written functions as the global table `hand`.
void RegisterHand(lua_State* L) {
  const luaL_Reg vectorMethods[] = {{"Add", HandVectorAdd}, {nullptr, nullptr}};
  const luaL_Reg noMethods[] = {{nullptr, nullptr}};
  RegisterHandType(L, kHandVector, HandVectorIndex, vectorMethods);
  RegisterHandType(L, kHandComponent, HandComponentIndex, noMethods);
  lua_newtable(L);
  lua_pushcfunction(L, HandVectorNew);
  lua_setfield(L, -2, "vector");
  lua_pushcfunction(L, HandComponentOf);
  lua_setfield(L, -2, "component");
  lua_setglobal(L, "hand");
}

// The Lua of the figures: each function runs its call `n` times.
const char* const kLoops = R"(
local v, w = engine.Vector3.new(1, 2, 3), engine.Vector3.new(4, 5, 6)
local hv, hw = hand.vector(1, 2, 3), hand.vector(4, 5, 6)
local c = engine.SceneObject.Find('BenchObject'):GetComponent('LuaLoader')
local hc = hand.component(c:GetInstanceID())
assert(c.enabled == hc.enabled and v:Add(w).z == hv:Add(hw).z and v.y == hv.y)
function exported_add(n) local r for i = 1, tonumber(n) do r = v:Add(w) end return r end
function hand_add(n) local r for i = 1, tonumber(n) do r = hv:Add(hw) end return r end
function exported_field(n) local r for i = 1, tonumber(n) do r = v.y end return r end
function hand_field(n) local r for i = 1, tonumber(n) do r = hv.y end return r end
function exported_enabled(n) local r for i = 1, tonumber(n) do r = c.enabled end return r end
function hand_enabled(n) local r for i = 1, tonumber(n) do r = hc.enabled end return r end
)";

}  // namespace

void RunScriptBenches(const EngineOptions& options) {
  if (!Selected(options, "calls from Lua")) return;
  PrintSection("calls from Lua into exported members (per call, beside a hand-registered lua_CFunction)");
  engine::SetLogMirror(false);
  testing_support::TestScene scene;
  engine::SceneObject::Create("BenchObject").Add<LuaLoader>();
  Launcher::RegisterLuaHostTypes();
  engine::script::LuaVm vm;
  vm.ExportTypes({&ExampleGenConfig::List(), &GameDllGenConfig::List()});
  {
    const auto print = vm.GetGlobalFunction("print");
    RegisterHand(engine::script::detail::FunctionAccess::Core(*print)->state);
  }
  vm.DoString(kLoops, "bench");
  const int calls = options.quick ? 2000 : 200000;
  const int rounds = options.quick ? 1 : 5;
  struct Figure {
    const char* label;
    const char* exported;
    const char* hand;
  };
  const Figure figures[] = {{"engine.Vector3 Add", "exported_add", "hand_add"},
                            {"engine.Vector3 field read (v.y)", "exported_field", "hand_field"},
                            {"enabled on a component handle", "exported_enabled", "hand_enabled"}};
  const std::string count = std::to_string(calls);
  const auto collect = vm.GetGlobalFunction("collectgarbage");
  for (const Figure& figure : figures) {
    const auto exported = vm.GetGlobalFunction(figure.exported);
    const auto hand = vm.GetGlobalFunction(figure.hand);
    // Each trial starts on a collected heap (untimed), so that neither side
    // pays for the other's garbage; its own garbage is collected as it runs.
    const auto time = [&](const engine::script::LuaFunction& fn) {
      vm.Call(fn, count);
      double nanos = 0;
      for (int round = 0; round < rounds; ++round) {
        vm.Call(*collect);
        const auto start = Clock::now();
        vm.Call(fn, count);
        nanos += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
      }
      return nanos / (static_cast<double>(calls) * rounds);
    };
    PrintRatio(figure.label, Interleave(options.trials, [&] { return time(*exported); }, [&] { return time(*hand); }),
               1.5);
  }
}

}  // namespace bench
