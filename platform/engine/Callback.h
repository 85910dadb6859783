// Callback<Args...>: a multicast callable over std::function — listeners
// added by code, called in the order they were added. Invoke works on a
// snapshot, so a listener may add or remove listeners (the change applies
// from the next call). An empty Callback does nothing when invoked.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

template <class... Args>
class Callback {
 public:
  using Listener = std::function<void(Args...)>;

  // `name` says in logs whose callback failed ("Button click on /Quit").
  explicit Callback(std::string name = "a callback") : name_(std::move(name)) {}

  // Adds `listener` last; returns its id for Remove. An empty function is
  // not added and gives 0.
  int Add(Listener listener) {
    if (!listener) return 0;
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
  }
  // Removes the listener with this id; false when there is none.
  bool Remove(int id) {
    return std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; }) > 0;
  }
  void Clear() { listeners_.clear(); }
  std::size_t Count() const { return listeners_.size(); }
  bool Empty() const { return listeners_.empty(); }

  // Calls every listener in order. What one throws is logged at the
  // "Exception" level with the callback's name, and the rest still run.
  void Invoke(Args... args) const {
    const auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
      try {
        entry.second(args...);
      } catch (const std::exception& e) {
        LogException(e, name_);
      } catch (...) {
        LogMessage(LogType::Exception, "unknown exception (in " + name_ + ")");
      }
    }
  }

 private:
  std::string name_;
  int nextId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

}  // namespace engine
