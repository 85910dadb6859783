// LuaCallback: a Lua function held by the host as a callback of an exported
// callback type. Its copies share one registry reference, released with the
// last of them while the VM is open. A Lua error inside reaches the caller
// as ScriptError with its traceback; a call after the VM's disposal throws
// engine::StateError.
#pragma once

#include <memory>
#include <string>

#include "platform/script/LuaFunction.h"
#include "platform/script/ScriptValue.h"

struct lua_State;

namespace engine::script {

namespace detail {
struct VmCore;
}

class LuaCallback {
 public:
  LuaCallback(std::string type, LuaFunction function);
  // The same function as a callback of `type`.
  LuaCallback(std::string type, const LuaCallback& same);

  const std::string& Type() const { return type_; }
  ScriptValues Call(const ScriptValues& args) const;
  // The VM is still open.
  bool IsCallable() const;
  // Binding side: pushes the function onto its VM's stack.
  void PushFunction(lua_State* L) const;
  const detail::VmCore* Vm() const;

 private:
  std::string type_;
  std::shared_ptr<const LuaFunction> function_;
};

}  // namespace engine::script
