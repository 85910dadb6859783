// ScriptValue: a value crossing the Lua binding. Lua's nil, booleans,
// numbers and strings map to themselves; a host value type travels as a
// box that Lua owns a share of; a scene object or component travels as a
// weak handle (its id), which reads as destroyed once the target is gone; a
// function is a host callback handed to Lua or a Lua function held by the
// host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"

namespace engine::script {

class LuaCallback;
struct HostFunction;

// A scene object or component, held weakly.
struct HostHandle {
  std::string type;  // the exported type's full name
  ObjectId id = 0;
};

// An instance of a host value type; Lua and the host share it.
struct HostBox {
  std::string type;
  std::shared_ptr<void> value;
};

struct ScriptValue;
using ScriptValues = std::vector<ScriptValue>;

struct ScriptValue
    : std::variant<std::monostate, bool, double, std::string, HostHandle, HostBox, std::shared_ptr<HostFunction>,
                   std::shared_ptr<LuaCallback>> {
  using variant::variant;
};

// A host callback of an exported callback type, which Lua may call.
struct HostFunction {
  std::string type;  // the callback type's full name
  std::function<ScriptValues(const ScriptValues&)> call;
};

// Boxes a copy of `value` as the host value type `type`.
template <class T>
ScriptValue Box(std::string type, T value) {
  return HostBox{std::move(type), std::make_shared<T>(std::move(value))};
}

}  // namespace engine::script
