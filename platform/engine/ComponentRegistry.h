// ComponentRegistry: component types by name, each with a factory and its
// serialised fields. One registry serves loading the start-up scene,
// instantiating templates, cloning objects and attaching a type by name
// from a loaded game module. Each library registers its types in one
// function (called once by the player and the tests), e.g.
//
//   engine::ComponentRegistry::Register<LauncherMain>("Launcher.LauncherMain")
//       .Field("SKIP_UPDATA", &LauncherMain::SKIP_UPDATA);
//
// A member field may be of any kind FieldCodec.h lists: scalars, vectors and
// colours, references to objects and components, asset names, arrays of any
// kind and records.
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
#include "platform/engine/FieldCodec.h"
#include "platform/engine/FieldValue.h"

namespace engine {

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

template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(&type) {}

  // A member field of any kind FieldCodec knows (FieldCodec.h).
  template <class M>
  ComponentTypeBuilder& Field(std::string name, M T::*member) {
    MemberField<T> field = MakeMemberField(name, member);
    FieldInfo info;
    info.name = std::move(name);
    info.set = [set = std::move(field.set), where = info.name](Component& c, const FieldValue& v) {
      set(static_cast<T&>(c), v, where);
    };
    info.get = [get = std::move(field.get)](const Component& c) { return get(static_cast<const T&>(c)); };
    type_->fields.push_back(std::move(info));
    return *this;
  }
  // A field read and written through functions: a text that must parse, a
  // value kept behind a setter. `set` throws FormatError for a value it cannot take.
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
