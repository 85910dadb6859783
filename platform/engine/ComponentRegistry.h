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
// kind and records. It may be declared in the type or in one of its bases,
// and is named as the type's own (`&Image::color` for the Graphic's colour).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

  // A member field of any kind FieldCodec knows (FieldCodec.h), declared in
  // T or in one of its bases: `.Field("color", &Image::color)`, where
  // `color` is the Graphic's.
  template <class Base, class M>
    requires std::is_base_of_v<Base, T>
  ComponentTypeBuilder& Field(std::string name, M Base::*member) {
    MemberField<T> field = MakeMemberField<T>(std::move(name), member);
    auto named = [set = std::move(field.set), where = field.name](T& c, const FieldValue& v) { set(c, v, where); };
    return Add(std::move(field.name), std::move(named), std::move(field.get));
  }
  // A value kept behind a setter and a getter of T or of one of its bases,
  // read and written by FieldCodec: `.Field("listeners", &Button::SetListeners, &Button::Listeners)`.
  template <class Base, class In, class Out>
    requires std::is_base_of_v<Base, T>
  ComponentTypeBuilder& Field(std::string name, void (Base::*set)(In), Out (Base::*get)() const) {
    using V = std::remove_cvref_t<Out>;
    return Add(
        name, [set, where = name](T& c, const FieldValue& v) { (c.*set)(FieldCodec<V>::From(v, where)); },
        [get](const T& c) { return FieldCodec<V>::To((c.*get)()); });
  }
  // A field read and written through functions: a text that must parse, a
  // value kept behind a setter. `set` throws FormatError for a value it cannot take.
  ComponentTypeBuilder& Field(std::string name, std::function<void(T&, const FieldValue&)> set,
                              std::function<FieldValue(const T&)> get) {
    return Add(std::move(name), std::move(set), std::move(get));
  }

 private:
  template <class Set, class Get>
  ComponentTypeBuilder& Add(std::string name, Set set, Get get) {
    FieldInfo info;
    info.name = std::move(name);
    info.set = [set = std::move(set)](Component& c, const FieldValue& v) { set(static_cast<T&>(c), v); };
    info.get = [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); };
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
