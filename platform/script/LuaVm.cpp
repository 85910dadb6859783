// LuaVm over the Lua 5.4 C API. Every API call that may raise (allocate, run
// a metamethod or Lua code) runs under lua_pcall with the message handler, so
// a Lua error becomes a ScriptError here and never reaches Lua's panic.
#include "platform/script/LuaVm.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/script/Export.h"
#include "platform/script/LuaCallback.h"
#include "platform/script/VmCore.h"

namespace engine::script {
namespace {

using detail::VmCore;

constexpr int kHostSlots = 8;  // the most stack slots a host call pushes

void LogQuietly(const std::string& text) noexcept {
  try {
    engine::LogError(text);
  } catch (...) {
    // a destructor must not throw
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text;
}

// Closes the state (finalisers run); the finalisers' failures, or "".
std::string CloseState(VmCore& core) {
  core.closing = true;
  lua_setwarnf(core.state, detail::CollectCloseWarning, &core);
  lua_close(core.state);
  core.state = nullptr;
  core.closing = false;
  core.whenIdle.clear();
  if (core.closeFailures.empty()) return {};
  return "LUA: closing the VM: " + Joined(std::exchange(core.closeFailures, {}));
}

// Once the outermost call into a VM returned: closes it when its LuaVm went
// meanwhile, else runs what waited for the VM to be idle.
void BecomeIdle(VmCore& core) noexcept {
  try {
    if (core.closeWhenIdle) {
      if (std::string failure = CloseState(core); !failure.empty()) LogQuietly(failure);
      return;
    }
    // Taken out first: an action may end the LuaVm, or ask for more.
    std::vector<std::function<void()>> actions = std::exchange(core.whenIdle, {});
    for (auto& action : actions) {
      try {
        action();
      } catch (const std::exception& error) {
        LogQuietly(error.what());
      }
    }
  } catch (...) {
    LogQuietly("LUA: an action after the last call into a VM failed");
  }
}

// One host call into Lua: stack space checked, the stack height restored on
// every way out, and the VM marked busy so that Dispose refuses to close it.
// It holds the VmCore, so the call may outlive the LuaVm (its own code may
// replace it); the last call to return then closes it.
class HostCall {
 public:
  explicit HostCall(const std::shared_ptr<VmCore>& core) : core_(core), top_(lua_gettop(core->state)) {
    if (!lua_checkstack(core->state, kHostSlots)) throw ScriptError("LUA: no stack space for a host call", "");
    ++core_->running;
  }
  ~HostCall() {
    lua_settop(core_->state, top_);
    if (--core_->running == 0 && !core_->closing) BecomeIdle(*core_);
  }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

  const std::shared_ptr<VmCore>& Core() const { return core_; }

 private:
  std::shared_ptr<VmCore> core_;
  int top_;
};

std::string TopText(lua_State* L) {
  if (lua_type(L, -1) != LUA_TSTRING) return "(error object is not a string)";
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  return std::string(text, size);
}

// A run-time error carries what the message handler recorded; a memory error
// or an error in the handler only has the error object.
[[noreturn]] void ThrowFailure(VmCore& core, int status) {
  if (status == LUA_ERRRUN) throw ScriptError(std::move(core.errorMessage), std::move(core.errorTraceback));
  throw ScriptError(TopText(core.state), "");
}

// Pushes the message handler; returns its stack index.
int PushHandler(lua_State* L) {
  lua_pushcfunction(L, detail::MessageHandler);
  return lua_gettop(L);
}

void PCall(VmCore& core, int handler, int args, int results) {
  const int status = lua_pcall(core.state, args, results, handler);
  if (status != LUA_OK) ThrowFailure(core, status);
}

// Runs `entry` with `data` protected; its `results` values stay on the stack.
void RunProtected(VmCore& core, lua_CFunction entry, void* data, int results) {
  const int handler = PushHandler(core.state);
  lua_pushcfunction(core.state, entry);
  lua_pushlightuserdata(core.state, data);
  PCall(core, handler, 1, results);
  lua_remove(core.state, handler);
}

}  // namespace

LuaVm::LuaVm() : core_(std::make_shared<VmCore>()) {
  core_->self = core_;
  core_->state = luaL_newstate();
  if (!core_->state) throw ScriptError("LUA: cannot create a VM (not enough memory)", "");
  detail::SetCore(core_->state, core_.get());
  try {
    HostCall call(core_);
    RunProtected(*core_, detail::OpenEntry, nullptr, 0);
  } catch (...) {
    lua_close(core_->state);
    core_->state = nullptr;
    throw;
  }
}

LuaVm::~LuaVm() {
  core_->whenIdle.clear();  // they belong to the owner that lets go
  if (IsDisposed()) return;
  if (core_->running > 0) {
    core_->closeWhenIdle = true;  // from inside its own code: the outermost call closes it
    core_->loaders.clear();       // they too belong to the owner
    return;
  }
  try {
    Dispose();
  } catch (const std::exception& error) {
    LogQuietly(error.what());
  }
}

void LuaVm::AddLoader(Loader loader) {
  VmCore& core = Live("AddLoader");
  if (!loader) throw ArgumentError("LUA: AddLoader needs a callable loader, got an empty one");
  core.loaders.push_back(std::move(loader));
}

// Each call below touches only its HostCall's VmCore once Lua code may run:
// that code may end this LuaVm.
void LuaVm::DoString(std::string_view code, std::string_view chunkName) {
  VmCore& core = Live("DoString");
  HostCall call(core_);
  const int handler = PushHandler(core.state);
  const std::string name = "=" + std::string(chunkName);
  if (luaL_loadbufferx(core.state, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
    throw ScriptError(TopText(core.state), "");
  }
  PCall(core, handler, 0, 0);
}

std::optional<LuaFunction> LuaVm::GetGlobalFunction(std::string_view name) {
  VmCore& core = Live("GetGlobalFunction");
  HostCall call(core_);
  RunProtected(core, detail::GlobalFunctionEntry, &name, 1);
  if (!lua_isinteger(core.state, -1)) return std::nullopt;
  return LuaFunction(call.Core(), static_cast<int>(lua_tointeger(core.state, -1)));
}

void LuaVm::Call(const LuaFunction& fn) { CallWith(fn, nullptr); }

void LuaVm::Call(const LuaFunction& fn, std::string_view arg) { CallWith(fn, &arg); }

void LuaVm::CallWith(const LuaFunction& fn, std::string_view* arg) {
  VmCore& core = Live("Call");
  if (fn.core_ != core_) {
    throw ArgumentError(fn.core_ ? "LUA: Call with a function of another VM"
                                 : "LUA: Call with an empty function handle (moved from)");
  }
  HostCall call(core_);
  const int handler = PushHandler(core.state);
  lua_rawgeti(core.state, LUA_REGISTRYINDEX, fn.ref_);
  if (arg) RunProtected(core, detail::PushStringEntry, arg, 1);
  PCall(core, handler, arg ? 1 : 0, 0);
}

void LuaVm::ExportTypes(const std::vector<const BindingList*>& lists) {
  VmCore& core = Live("ExportTypes");
  if (core.exports) throw StateError("LUA: ExportTypes runs once per VM");
  core.exports = detail::PlanExport(lists);
  HostCall call(core_);
  RunProtected(core, detail::ExportEntry, &core, 0);
}

void LuaVm::Tick() {
  VmCore& core = Live("Tick");
  HostCall call(core_);
  RunProtected(core, detail::StepEntry, nullptr, 0);
}

void LuaVm::Dispose() {
  VmCore& core = Live("Dispose");
  if (core.running > 0) {
    throw StateError("LUA: Dispose while Lua code of this VM runs; dispose after the call returns");
  }
  const std::shared_ptr<VmCore> keep = core_;  // a finaliser may end this LuaVm
  if (std::string failure = CloseState(core); !failure.empty()) throw ScriptError(std::move(failure), "");
}

bool LuaVm::IsDisposed() const { return core_->state == nullptr || core_->closing; }

bool LuaVm::IsRunning() const { return core_->running > 0 || core_->closing; }

void LuaVm::WhenIdle(std::function<void()> action) {
  VmCore& core = Live("WhenIdle");
  if (!action) throw ArgumentError("LUA: WhenIdle needs a callable action, got an empty one");
  if (core.running == 0) {
    action();
    return;
  }
  core.whenIdle.push_back(std::move(action));
}

VmCore& LuaVm::Live(std::string_view operation) const {
  if (IsDisposed()) throw StateError("LUA: " + std::string(operation) + " on a disposed VM");
  return *core_;
}

namespace detail {

ScriptValues CallFunction(const LuaFunction& fn, const ScriptValues& args) {
  VmCore* core = FunctionAccess::Core(fn);
  if (!core || !core->state || core->closing) {
    throw StateError("LUA: a Lua callback was called after its VM was disposed");
  }
  HostCall call(core->self.lock());
  lua_State* L = core->state;
  if (!lua_checkstack(L, static_cast<int>(args.size()) + kHostSlots)) {
    throw ScriptError("LUA: no stack space for a callback's arguments", "");
  }
  const int handler = PushHandler(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, FunctionAccess::Ref(fn));
  const int base = lua_gettop(L);
  RunProtected(*core, PushValuesEntry, const_cast<ScriptValues*>(&args), static_cast<int>(args.size()));
  PCall(*core, handler, static_cast<int>(args.size()), LUA_MULTRET);
  ScriptValues results;
  for (int i = base; i <= lua_gettop(L); ++i) results.push_back(ReadValue(L, *core, i));
  return results;
}

}  // namespace detail
}  // namespace engine::script
