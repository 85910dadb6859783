// Adapters between host callbacks and Lua: a Lua function that stands for a
// callback type becomes a std::function of the host's signature, and a host
// std::function becomes a HostFunction that Lua can call. Arguments convert
// through ToScript / FromScript: bool, the arithmetic types (as Lua
// numbers), std::string, and ScriptValue itself ("any object").
#pragma once

#include <cmath>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/script/HostTypes.h"
#include "platform/script/LuaCallback.h"

namespace engine::script {

inline ScriptValue ToScript(bool b) { return b; }
inline ScriptValue ToScript(const std::string& s) { return s; }
inline ScriptValue ToScript(const ScriptValue& v) { return v; }
template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
ScriptValue ToScript(N n) {
  return static_cast<double>(n);
}

template <class T>
struct FromScript;

template <>
struct FromScript<bool> {
  static bool Get(ScriptArgs a, std::size_t i) { return BoolArg(a, i); }
};
template <>
struct FromScript<std::string> {
  static std::string Get(ScriptArgs a, std::size_t i) { return TextArg(a, i); }
};
template <>
struct FromScript<ScriptValue> {
  static ScriptValue Get(ScriptArgs a, std::size_t i) { return i < a.size() ? a[i] : ScriptValue{}; }
};
template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
struct FromScript<N> {
  static N Get(ScriptArgs a, std::size_t i) {
    const double d = NumberArg(a, i);
    if constexpr (std::is_integral_v<N>) {
      if (std::trunc(d) != d || d < static_cast<double>(std::numeric_limits<N>::min()) ||
          d > static_cast<double>(std::numeric_limits<N>::max())) {
        ThrowMismatch(a, i, "an integer of the callback's range");
      }
    }
    return static_cast<N>(d);
  }
};

// The Lua function as a host callable; its results are dropped, except the
// first one for a callback with a result.
template <class R, class... A>
std::function<R(A...)> AsHostCallable(std::shared_ptr<LuaCallback> callback) {
  return [callback = std::move(callback)](A... args) -> R {
    ScriptValues results = callback->Call(ScriptValues{ToScript(std::forward<A>(args))...});
    if constexpr (!std::is_void_v<R>) return FromScript<R>::Get(results, 0);
  };
}

// The host callable as a function that Lua can call (of callback type `type`).
template <class R, class... A>
std::shared_ptr<HostFunction> AsLuaCallable(std::string type, std::function<R(A...)> fn) {
  auto host = std::make_shared<HostFunction>();
  host->type = std::move(type);
  host->call = [fn = std::move(fn)](ScriptArgs args) -> ScriptValues {
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> ScriptValues {
      if constexpr (std::is_void_v<R>) {
        fn(FromScript<std::decay_t<A>>::Get(args, I)...);
        return {};
      } else {
        return {ToScript(fn(FromScript<std::decay_t<A>>::Get(args, I)...))};
      }
    }(std::index_sequence_for<A...>{});
  };
  return host;
}

}  // namespace engine::script
