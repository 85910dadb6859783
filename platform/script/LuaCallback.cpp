/*
 * Forwards calls, liveness checks and pushes to one shared LuaFunction, whose VmCore tells whether
 * the VM is open.
 */
#include "platform/script/LuaCallback.h"

#include <lua.hpp>

#include "platform/script/VmCore.h"

namespace engine::script {

LuaCallback::LuaCallback(std::string type, LuaFunction function)
    : type_(std::move(type)), function_(std::make_shared<const LuaFunction>(std::move(function))) {}

LuaCallback::LuaCallback(std::string type, const LuaCallback& same)
    : type_(std::move(type)), function_(same.function_) {}

ScriptValues LuaCallback::Call(const ScriptValues& args) const { return detail::CallFunction(*function_, args); }

bool LuaCallback::IsCallable() const {
  const detail::VmCore* core = detail::FunctionAccess::Core(*function_);
  // During lua_close finalisers still run with state set, so closing must be tested too.
  return core && core->state && !core->closing;
}

const detail::VmCore* LuaCallback::Vm() const { return detail::FunctionAccess::Core(*function_); }

void LuaCallback::PushFunction(lua_State* L) const {
  // The reference indexes one VM's registry, so L must belong to that VM and have a free stack
  // slot.
  lua_rawgeti(L, LUA_REGISTRYINDEX, detail::FunctionAccess::Ref(*function_));
}

}  // namespace engine::script
