// ScriptValue: a value crossing the Lua binding. Lua's nil, booleans,
// numbers and strings map to themselves; a host value type travels as a
// box that Lua owns a share of (or, for a type held inline, as a box of a
// copy: see HoldInline); a scene object or component travels as a
// weak handle (its id), which reads as destroyed once the target is gone; a
// function is a host callback handed to Lua or a Lua function held by the
// host.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"

namespace engine::script {

class LuaCallback;
struct HostFunction;

// A host type's full name, kept once per process: a copy is a pointer and
// two names are equal when they are the same text. Making one from a text
// looks the text up (interning it the first time).
class TypeName {
 public:
  TypeName();  // the empty name
  TypeName(std::string_view text);
  TypeName(const char* text) : TypeName(std::string_view(text)) {}
  TypeName(const std::string& text) : TypeName(std::string_view(text)) {}

  const std::string& Text() const noexcept { return *text_; }
  bool operator==(const TypeName& other) const noexcept { return text_ == other.text_; }

 private:
  const std::string* text_;
};

// A scene object or component, held weakly.
struct HostHandle {
  TypeName type;  // the exported type's full name
  ObjectId id = 0;
};

// An instance of a host value type; Lua and the host share it.
struct HostBox {
  TypeName type;
  std::shared_ptr<void> value;
};

struct ScriptValue;
using ScriptValues = std::vector<ScriptValue>;

struct ScriptValue
    : std::variant<std::monostate, bool, double, std::string, HostHandle, HostBox, std::shared_ptr<HostFunction>,
                   std::shared_ptr<LuaCallback>> {
  using variant::variant;
};

// An overload set for std::visit over a ScriptValue: one callable per alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The arguments of one host call: a view of values that live as long as the call.
class ScriptArgs {
 public:
  ScriptArgs() noexcept = default;
  ScriptArgs(const ScriptValues& values) noexcept : data_(values.data()), size_(values.size()) {}
  ScriptArgs(const ScriptValue& one) noexcept : data_(&one), size_(1) {}
  ScriptArgs(const ScriptValue* data, std::size_t size) noexcept : data_(data), size_(size) {}

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const ScriptValue& operator[](std::size_t index) const noexcept { return data_[index]; }
  const ScriptValue* begin() const noexcept { return data_; }
  const ScriptValue* end() const noexcept { return data_ + size_; }

 private:
  const ScriptValue* data_ = nullptr;
  std::size_t size_ = 0;
};

// What a host member returns to Lua: nothing (`{}`), or one value (`{value}`,
// which may be nil: `{ScriptValue{}}`).
class ScriptResult {
 public:
  ScriptResult() = default;
  ScriptResult(ScriptValue value) : value_(std::move(value)), has_(true) {}

  bool HasValue() const noexcept { return has_; }
  ScriptValue& Value() noexcept { return value_; }
  const ScriptValue& Value() const noexcept { return value_; }

 private:
  ScriptValue value_;
  bool has_ = false;
};

// A host callback of an exported callback type, which Lua may call.
struct HostFunction {
  std::string type;  // the callback type's full name
  std::function<ScriptValues(ScriptArgs)> call;
};

namespace detail {

// Boxes are made and dropped on nearly every call that passes or returns a
// host value, so their small blocks (up to kBoxBlock bytes) are kept for reuse
// by the thread that dropped them (a bounded number). Under the address
// sanitizer they go straight back to the heap, so that it sees every use
// after free.
inline constexpr std::size_t kBoxBlock = 64;
void* TakeBoxBlock(std::size_t size);
void GiveBoxBlock(void* block, std::size_t size) noexcept;

template <class T>
struct BoxAllocator {
  static_assert(alignof(T) <= alignof(std::max_align_t), "an over-aligned box");
  using value_type = T;
  BoxAllocator() = default;
  template <class U>
  BoxAllocator(const BoxAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(TakeBoxBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { GiveBoxBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BoxAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace detail

// Boxes a copy of `value` as the host value type `type`.
template <class T>
ScriptValue Box(TypeName type, T value) {
  return HostBox{type, std::allocate_shared<T>(detail::BoxAllocator<T>(), std::move(value))};
}

}  // namespace engine::script
