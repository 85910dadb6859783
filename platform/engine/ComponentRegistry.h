// ComponentRegistry: component types by name, each with a factory and its
// serialised fields. One registry serves loading the start-up scene,
// instantiating templates, cloning objects and attaching a type by name
// from a loaded game module. Each library registers its types in one
// function (called once by the player and the tests), e.g.
//
//   engine::ComponentRegistry::Register<LauncherMain>("Launcher.LauncherMain")
//       .Field("SKIP_UPDATA", &LauncherMain::SKIP_UPDATA);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

// A serialised field's value as a template holds it.
using FieldValue = std::variant<bool, std::int64_t, double, std::string>;

std::string Describe(const FieldValue& value);

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const FieldValue&)> set;  // throws FormatError on a wrong kind
  std::function<FieldValue(const Component&)> get;
};

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;

  const FieldInfo* FindField(std::string_view fieldName) const;
};

namespace detail {
bool ToBool(const FieldValue& v, std::string_view field);
std::int64_t ToInt(const FieldValue& v, std::string_view field);
double ToReal(const FieldValue& v, std::string_view field);
std::string ToText(const FieldValue& v, std::string_view field);
}  // namespace detail

template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(&type) {}

  ComponentTypeBuilder& Field(std::string name, bool T::*member) {
    return Add(std::move(name), member, &detail::ToBool);
  }
  ComponentTypeBuilder& Field(std::string name, int T::*member) {
    return Add(std::move(name), member, &detail::ToInt);
  }
  ComponentTypeBuilder& Field(std::string name, float T::*member) {
    return Add(std::move(name), member, &detail::ToReal);
  }
  ComponentTypeBuilder& Field(std::string name, std::string T::*member) {
    return Add(std::move(name), member, &detail::ToText);
  }
  // A field read and written through functions: a part of a value member
  // (a vector's x) or a text that must parse. `set` throws FormatError for
  // a value it cannot take.
  ComponentTypeBuilder& Field(std::string name, std::function<void(T&, const FieldValue&)> set,
                              std::function<FieldValue(const T&)> get) {
    FieldInfo info;
    info.name = std::move(name);
    info.set = [set = std::move(set)](Component& c, const FieldValue& v) { set(static_cast<T&>(c), v); };
    info.get = [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); };
    type_->fields.push_back(std::move(info));
    return *this;
  }

 private:
  template <class M, class Convert>
  ComponentTypeBuilder& Add(std::string name, M T::*member, Convert convert) {
    FieldInfo info;
    info.name = name;
    info.set = [member, convert, name](Component& c, const FieldValue& v) {
      static_cast<T&>(c).*member = static_cast<M>(convert(v, name));
    };
    info.get = [member](const Component& c) -> FieldValue {
      const M& value = static_cast<const T&>(c).*member;
      if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, std::string>) {
        return value;
      } else if constexpr (std::is_integral_v<M>) {
        return static_cast<std::int64_t>(value);
      } else {
        return static_cast<double>(value);
      }
    };
    type_->fields.push_back(std::move(info));
    return *this;
  }

  ComponentType* type_;
};

class ComponentRegistry {
 public:
  // Registers T under `name` (again: replaces the earlier registration).
  template <class T>
  static ComponentTypeBuilder<T> Register(std::string name) {
    ComponentType& type = Add(ComponentType{std::move(name), std::type_index(typeid(T)),
                                            [] { return std::make_unique<T>(); }, {}});
    return ComponentTypeBuilder<T>(type);
  }

  static const ComponentType* Find(std::string_view name);
  static const ComponentType* Find(const std::type_info& type);
  static const std::string* NameOf(const std::type_info& type);
  // A new component of the named type, or nullptr when none is registered.
  static std::unique_ptr<Component> Make(std::string_view name);
  // Removes every type whose name begins with `prefix` (a module unloading).
  static void Unregister(std::string_view prefix);

 private:
  static ComponentType& Add(ComponentType type);
};

}  // namespace engine
