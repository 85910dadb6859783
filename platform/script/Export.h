// The C side of the type export: per-VM state of what was exported, and the
// functions that push and read values and dispatch Lua's calls to host
// members. Each host call keeps its arguments, its result and its error in a
// frame of its own on the C++ stack, so a finaliser, a coroutine or a callback
// that calls the host again while Lua allocates reaches none of them. A
// dispatching function raises only once its frame is gone. Host values are
// userdata that start with a tag the host writes (scripts cannot write a
// userdata's memory): boxes, handles and callbacks in a slot with a
// finaliser; values held inline (HoldInline) as their bytes, without one. The set-up
// (ExportEntry), the pushing of values and the reading of a function argument
// (a registry reference) hold C++ objects while they call Lua; only a memory
// error inside those calls can skip (leak) them.
#pragma once

#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/script/HostTypes.h"
#include "platform/script/VmCore.h"

namespace engine::script::detail {

// One exported name of one type: its overloads after the black-list.
struct ExportedMember {
  std::string typeName;
  std::string name;
  std::vector<const HostMember*> overloads;
};

struct ExportedType {
  std::shared_ptr<const HostType> type;
  std::map<std::string, const HostField*, std::less<>> fields;
  std::map<std::string, ExportedMember*, std::less<>> methods;
  std::vector<const HostField*> fieldList;  // the fields by their number in the instances' look-up table
  int metatable = LUA_NOREF;                // registry reference of the instances' metatable
  TypeName name;
  std::size_t inlineSize = 0;  // held in the userdata itself (HoldInline), or 0
};

// Lua reaches members and types by their numbers here (closure upvalues that
// a script may read or replace: a number out of range is refused).
struct ExportState {
  std::map<std::string, ExportedType, std::less<>> types;
  std::vector<ExportedType*> typeList;
  std::unordered_map<const std::string*, const ExportedType*> byName;  // by TypeName text
  std::set<std::string, std::less<>> callbacks;
  std::vector<std::unique_ptr<ExportedMember>> members;
  int functionMetatable = LUA_NOREF;  // registry reference of the host callbacks' metatable
  // The last type looked up in byName (most pushes repeat a type).
  const std::string* lastName = nullptr;
  const ExportedType* lastType = nullptr;
};

// Builds the state from the lists (no Lua involved).
std::shared_ptr<ExportState> PlanExport(const std::vector<const BindingList*>& lists);
// Runs under lua_pcall (data: the VmCore): the type tables and metatables.
int ExportEntry(lua_State* L);
// Runs under lua_pcall (data: const ScriptValues*): pushes them.
int PushValuesEntry(lua_State* L);
// Reads the value at `index` (a Lua function becomes an untyped callback).
ScriptValue ReadValue(lua_State* L, VmCore& core, int index);
// Whether the VM exported the callback type.
bool IsCallbackExported(const VmCore& core, std::string_view type);

}  // namespace engine::script::detail
