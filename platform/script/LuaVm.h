// LuaVm: one Lua 5.4 virtual machine with the standard libraries open, `print`
// writing to the engine log and host module loaders ahead of Lua's searchers.
// Lua errors reach the caller as ScriptError; no C++ exception crosses a Lua
// frame. Every call after Dispose, but IsDisposed and IsRunning, throws
// engine::StateError.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/LuaFunction.h"
#include "platform/script/ScriptError.h"

namespace engine::script {

struct BindingList;

class LuaVm {
 public:
  // Gets the module name and may rewrite it (the rewritten name is the chunk
  // name of the module's code); returns the module's source, or nullopt for
  // "not mine". An exception makes the `require` fail with its message.
  using Loader = std::function<std::optional<std::string>(std::string& name)>;

  // A new VM; throws ScriptError when Lua cannot create or open it.
  LuaVm();
  // Disposes when not yet disposed; a failure to close is logged, not thrown.
  // Destroyed while a call into it runs (from inside its own Lua code), the
  // VM is closed once the outermost call returns; no call reaches it after.
  ~LuaVm();
  // Neither copied nor moved: hold it in a unique_ptr or an optional.
  LuaVm(const LuaVm&) = delete;
  LuaVm& operator=(const LuaVm&) = delete;

  // Adds a loader after those added before; `require` asks them in that order,
  // before Lua's own searchers. Throws engine::ArgumentError for an empty one.
  void AddLoader(Loader loader);
  // Compiles and runs `code` (text, not precompiled); its errors read
  // "chunkName:line: ..."; ScriptError when it does not compile or raises.
  void DoString(std::string_view code, std::string_view chunkName);
  // The global `name` when it is a function, else nullopt; ScriptError when a
  // metamethod of the global table raises.
  std::optional<LuaFunction> GetGlobalFunction(std::string_view name);
  // Calls `fn` (of this VM, else engine::ArgumentError) and ignores its results;
  // ScriptError when it raises.
  void Call(const LuaFunction& fn);
  void Call(const LuaFunction& fn, std::string_view arg);
  // Exports the host types and callback types that the lists name (see
  // HostTypes.h), leaving out their black-listed members; types the lists
  // do not name stay unreachable. Once per VM (again: StateError).
  void ExportTypes(const std::vector<const BindingList*>& lists);
  // The per-frame step: one incremental garbage-collection step.
  void Tick();
  // Closes the VM; throws StateError while Lua code of this VM runs, and
  // ScriptError when a finaliser fails while closing (the VM is closed anyway).
  void Dispose();
  bool IsDisposed() const;
  // A call into this VM runs (its Lua code is on the stack), or it is closing.
  bool IsRunning() const;
  // Runs `action` once no call into this VM runs: at once when none does,
  // else right after the outermost call returns (its failure is logged).
  // Dropped when the VM is destroyed or closes first.
  void WhenIdle(std::function<void()> action);

 private:
  detail::VmCore& Live(std::string_view operation) const;
  void CallWith(const LuaFunction& fn, std::string_view* arg);

  std::shared_ptr<detail::VmCore> core_;  // shared with the VM's function handles
};

}  // namespace engine::script
