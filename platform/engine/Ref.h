// Ref<T>: a WEAK handle to a scene object or component. It holds only the
// object's id; Get() returns nullptr once the target is destroyed, and never
// a newcomer that reuses the slot. Hold a Ref, not a raw pointer, across a
// frame or a co_await.
#pragma once

#include <type_traits>

#include "platform/engine/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: reads like "none"
  Ref(T* target) : id_(target ? target->Id() : 0) {}  // NOLINT: implicit by design
  Ref(T& target) : id_(target.Id()) {}                // NOLINT: implicit by design
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.Id()) {}  // NOLINT: derived to base

  // The target, or nullptr once it was destroyed (or was never set).
  T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  ObjectId Id() const { return id_; }
  void Reset() { id_ = 0; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

 private:
  ObjectId id_ = 0;
};

}  // namespace engine
