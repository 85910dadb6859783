// ReceiverTable: the methods of a component class that can be reached by
// name — named messages, delayed invocation by name, and (later) animation
// events and listeners saved in templates. C++ has no reflection, so each
// class lists its reachable methods once, in one table:
//
//   const engine::ReceiverTable& Receivers() const override {
//     static const auto table = engine::ReceiverTable::Extend(Base::Receivers())
//         .Receive("StartLoadLua", &LuaLoader::StartLoadLua);
//     return table;
//   }
//
// A method takes no argument or one text. A message without text reaches a
// text method with ""; a message with text reaches a method without one
// with the text dropped, as the engine's messages do.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Component;

class ReceiverTable {
 public:
  using Handler = std::function<void(Component& target, const std::string& text)>;

  ReceiverTable() = default;
  // A table that starts with every entry of `base` (a subclass's own
  // entries added afterwards replace the base's of the same name).
  static ReceiverTable Extend(const ReceiverTable& base) { return base; }

  template <class T>
  ReceiverTable& Receive(std::string name, void (T::*method)()) {
    table_[std::move(name)] = [method](Component& c, const std::string&) {
      (static_cast<T&>(c).*method)();
    };
    return *this;
  }

  template <class T>
  ReceiverTable& Receive(std::string name, void (T::*method)(const std::string&)) {
    table_[std::move(name)] = [method](Component& c, const std::string& text) {
      (static_cast<T&>(c).*method)(text);
    };
    return *this;
  }

  template <class T>
  ReceiverTable& Receive(std::string name, void (T::*method)(std::string)) {
    table_[std::move(name)] = [method](Component& c, const std::string& text) {
      (static_cast<T&>(c).*method)(text);
    };
    return *this;
  }

  // The handler for `name`, or nullptr.
  const Handler* Find(std::string_view name) const {
    auto it = table_.find(name);
    return it == table_.end() ? nullptr : &it->second;
  }

  bool Empty() const { return table_.empty(); }

  // The table of a class that receives nothing.
  static const ReceiverTable& None() {
    static const ReceiverTable none;
    return none;
  }

 private:
  std::map<std::string, Handler, std::less<>> table_;
};

}  // namespace engine
