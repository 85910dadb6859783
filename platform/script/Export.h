// The C side of the type export: per-VM state of what was exported, and the
// functions that push and read values and dispatch Lua's calls to host
// members. Like VmCore.cpp, each dispatching function does its C++ work in a
// noexcept helper and raises only once that work's objects are gone. The
// set-up (ExportEntry), the pushing of values and the reading of a function
// argument (a registry reference) hold C++ objects while they call
// Lua; only a memory error inside those calls can skip (leak) them.
#pragma once

#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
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
};

struct ExportState {
  std::map<std::string, ExportedType, std::less<>> types;
  std::set<std::string, std::less<>> callbacks;
  std::vector<std::unique_ptr<ExportedMember>> members;  // stable addresses, Lua upvalues
  // The last host call's results, or its failure.
  ScriptValues results;
  std::string error;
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
