// The host side of the Lua type export. Host types register their
// constructors, fields and methods here under their full names; binding
// lists (data, read at each new VM) say which of them scripts may use,
// which callback types scripts may implement and call, and which members
// stay out. A listed name with no registered type is skipped.
//
// A member's function gets the Lua arguments (for a method or field, the
// instance first) and returns nothing or one value; it throws
// engine::ArgumentError for arguments it cannot take, which reaches Lua as an
// error. Of several overloads of one name, the first that accepts the
// arguments is called. The arguments live as long as the call: a member that
// keeps one keeps a copy.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/script/ScriptValue.h"

namespace engine::script {

using MemberCall = std::function<ScriptResult(ScriptArgs args)>;

// Thrown by an overload that does not take these arguments: the next one is tried.
class ArgumentMismatch : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

struct HostMember {
  std::string name;
  std::vector<std::string> parameters;  // the overload's parameter types' full names
  MemberCall call;
};

struct HostField {
  std::string name;
  std::function<ScriptValue(const ScriptValue& self)> get;
  std::function<void(const ScriptValue& self, const ScriptValue& value)> set;  // empty: read-only
};

enum class HostKind { Value, Handle, Static };

struct HostType {
  std::string fullName;  // "engine.Vector3": the Lua table path
  HostKind kind = HostKind::Value;
  std::vector<HostMember> constructors;  // Lua: Type.new(...)
  std::vector<HostMember> statics;       // Lua: Type.Name(...)
  std::vector<HostMember> methods;       // Lua: instance:Name(...)
  std::vector<HostField> fields;         // Lua: instance.name
  std::string base;                      // a handle type's base type: its fields and methods too
  std::size_t inlineSize = 0;            // see HoldInline
};

// Makes the instances of the value type `type` (of C++ type T) live in Lua's
// userdata itself: Lua and the host each have their own copy (a member gets a
// box of a copy, whose changes go back to the userdata when the call returns),
// and the userdata needs no finaliser. For trivially copyable T of at most
// kInlineValueBytes; every box of the type must hold a T.
inline constexpr std::size_t kInlineValueBytes = 32;
template <class T>
void HoldInline(HostType& type) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kInlineValueBytes && alignof(T) <= 8);
  type.inlineSize = sizeof(T);
}

// A callback type: a host callback of it takes `parameters` and returns `result`.
struct CallbackType {
  std::string fullName;
  std::vector<std::string> parameters;  // "bool", "number", "string", "object"
  std::string result;                   // "" for none
};

struct BlackListEntry {
  std::string type;
  std::string member;
  std::vector<std::string> parameters;  // empty: every overload
};

// One binding list: host types, callback types, excluded members.
struct BindingList {
  std::vector<std::string> luaCallHost;
  std::vector<std::string> hostCallLua;
  std::vector<BlackListEntry> blackList;
};

// The most bases a type's chain is followed through; a longer chain (or a
// cycle of bases) is cut there, and the first cut is logged.
inline constexpr int kMaxBaseDepth = 16;
// Logs, the first time only, that `type`'s chain of bases was cut.
void WarnBaseChainCut(std::string_view type);

class HostTypes {
 public:
  // Registers a type (again: replaces it).
  static void Register(HostType type);
  static void Register(CallbackType type);
  static std::shared_ptr<const HostType> Find(std::string_view fullName);
  static const CallbackType* FindCallback(std::string_view fullName);
  // `type` is `ancestor` or derives from it (through the registered bases).
  static bool IsA(std::string_view type, std::string_view ancestor);
};

// Argument helpers for member functions: ArgumentMismatch when the argument
// is missing or of another kind.
double NumberArg(ScriptArgs args, std::size_t index);
std::string TextArg(ScriptArgs args, std::size_t index);
bool BoolArg(ScriptArgs args, std::size_t index);
// ArgumentMismatch "LUA: argument N: <expected> expected, got <what came>".
[[noreturn]] void ThrowMismatch(ScriptArgs args, std::size_t index, std::string_view expected);
// The boxed value of host type `type` (the instance of a method at index 0).
template <class T>
T& BoxArg(ScriptArgs args, std::size_t index, std::string_view type) {
  const HostBox* box = index < args.size() ? std::get_if<HostBox>(&args[index]) : nullptr;
  if (!box || box->type.Text() != type) ThrowMismatch(args, index, type);
  return *static_cast<T*>(box->value.get());
}
template <class T>
T& BoxArg(ScriptArgs args, std::size_t index, const char* type) {
  return BoxArg<T>(args, index, std::string_view(type));
}
// The same, by a kept name (compared as one).
template <class T>
T& BoxArg(ScriptArgs args, std::size_t index, const TypeName& type) {
  const HostBox* box = index < args.size() ? std::get_if<HostBox>(&args[index]) : nullptr;
  if (!box || !(box->type == type)) ThrowMismatch(args, index, type.Text());
  return *static_cast<T*>(box->value.get());
}
// The live target of a weak handle of `type` or a type derived from it;
// ArgumentError once it was destroyed.
Object& HandleArg(ScriptArgs args, std::size_t index, std::string_view type);
// A Lua function passed where the callback type `type` is expected.
std::shared_ptr<LuaCallback> CallbackArg(ScriptArgs args, std::size_t index, std::string_view type);

}  // namespace engine::script
