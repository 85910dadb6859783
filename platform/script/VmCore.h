// VmCore: what one LuaVm shares with its function handles and with the C
// functions that Lua calls back (print, the module searcher, the message
// handler). Those functions keep no C++ object with a destructor in their own
// frames, so a Lua error may unwind them; C++ work runs in noexcept helpers.
#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/LuaVm.h"
#include "platform/script/ScriptValue.h"

namespace engine::script::detail {

struct ExportState;

struct VmCore {
  lua_State* state = nullptr;  // null once closed
  std::weak_ptr<VmCore> self;  // for the function handles that C functions make
  bool closing = false;        // lua_close is running finalisers
  int running = 0;             // host calls into this VM in progress
  bool closeWhenIdle = false;  // its LuaVm went while a call ran: the outermost call closes it
  std::vector<std::function<void()>> whenIdle;  // run once the outermost call returns
  std::vector<LuaVm::Loader> loaders;
  // The failing protected call's message and traceback, from the message handler.
  std::string errorMessage;
  std::string errorTraceback;
  // A module found by the host loaders, for the searcher that asked.
  std::string moduleChunkName;  // "=" and the module name as the loader left it
  std::string moduleSource;
  std::string moduleError;
  // Finaliser failures reported while closing.
  std::string warning;
  std::vector<std::string> closeFailures;
  // The exported host types and callback types, once ExportTypes ran.
  std::shared_ptr<ExportState> exports;
};

// The VmCore of a VM's C functions: kept in the state's extra space (which
// coroutines copy from the main thread), out of every script's reach.
inline VmCore& CoreOf(lua_State* L) { return **static_cast<VmCore**>(lua_getextraspace(L)); }
inline void SetCore(lua_State* L, VmCore* core) { *static_cast<VmCore**>(lua_getextraspace(L)) = core; }

// Makes and reads LuaFunction handles for the binding's C side.
struct FunctionAccess {
  static LuaFunction Make(std::shared_ptr<VmCore> core, int ref) { return LuaFunction(std::move(core), ref); }
  static VmCore* Core(const LuaFunction& fn) { return fn.core_.get(); }
  static int Ref(const LuaFunction& fn) { return fn.ref_; }
};

// Calls the function with `args` under the message handler and returns its
// results; ScriptError when it raises, StateError once the VM is closed.
ScriptValues CallFunction(const LuaFunction& fn, const ScriptValues& args);

// Entries run under lua_pcall; each gets its data as a light userdata at index 1.
int OpenEntry(lua_State* L);            // data: unused; opens libraries, print, searcher
int GlobalFunctionEntry(lua_State* L);  // data: a std::string_view name; returns a registry ref or nil
int PushStringEntry(lua_State* L);      // data: a std::string_view; returns it as a Lua string
int StepEntry(lua_State* L);            // data: unused; one incremental collection step

// The message handler of every host call: records message and traceback in the VmCore.
int MessageHandler(lua_State* L);
// The warning function while closing (data: the VmCore): keeps the finaliser failures.
void CollectCloseWarning(void* data, const char* piece, int more);

}  // namespace engine::script::detail
