// LuaFunction: a handle to a Lua function, held as a reference in its VM's
// registry so the collector keeps the function. Only its own VM calls it, and
// only while that VM is open; after the VM closes the handle is inert.
#pragma once

#include <memory>

namespace engine::script {

class LuaVm;
namespace detail {
struct VmCore;
struct FunctionAccess;
}

class LuaFunction {
 public:
  LuaFunction(LuaFunction&& other) noexcept;
  LuaFunction& operator=(LuaFunction&& other) noexcept;
  LuaFunction(const LuaFunction&) = delete;
  LuaFunction& operator=(const LuaFunction&) = delete;
  // Releases the registry reference when the VM is still open.
  ~LuaFunction();

 private:
  friend class LuaVm;
  friend struct detail::FunctionAccess;
  LuaFunction(std::shared_ptr<detail::VmCore> core, int ref);
  void Release() noexcept;

  std::shared_ptr<detail::VmCore> core_;  // empty once moved from
  int ref_ = 0;
};

}  // namespace engine::script
