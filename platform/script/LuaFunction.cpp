// LuaFunction: a registry reference released by its last owner while the VM is open.
#include "platform/script/LuaFunction.h"

#include <utility>

#include "platform/script/VmCore.h"

namespace engine::script {

LuaFunction::LuaFunction(std::shared_ptr<detail::VmCore> core, int ref) : core_(std::move(core)), ref_(ref) {}

LuaFunction::LuaFunction(LuaFunction&& other) noexcept : core_(std::move(other.core_)), ref_(other.ref_) {}

LuaFunction& LuaFunction::operator=(LuaFunction&& other) noexcept {
  if (this != &other) {
    Release();
    core_ = std::move(other.core_);
    ref_ = other.ref_;
  }
  return *this;
}

LuaFunction::~LuaFunction() { Release(); }

// luaL_unref only rewrites existing registry slots, so it cannot raise.
void LuaFunction::Release() noexcept {
  if (core_ && core_->state && !core_->closing) luaL_unref(core_->state, LUA_REGISTRYINDEX, ref_);
  core_.reset();
}

}  // namespace engine::script
