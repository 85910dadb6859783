// The component registry. Types are few and looked up by name at load
// time only, so a plain list is enough.
#include "platform/engine/ComponentRegistry.h"

#include <deque>

#include "platform/engine/Errors.h"

namespace engine {
namespace {

std::deque<ComponentType>& Types() {
  static std::deque<ComponentType> types;  // deque: references stay valid on growth
  return types;
}

}  // namespace

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

ComponentType& ComponentRegistry::Add(ComponentType type) {
  for (ComponentType& existing : Types()) {
    if (existing.name == type.name) return existing = std::move(type);
  }
  return Types().emplace_back(std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  for (const ComponentType& t : Types()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) {
  for (const ComponentType& t : Types()) {
    if (t.type == std::type_index(type)) return &t;
  }
  return nullptr;
}

const std::string* ComponentRegistry::NameOf(const std::type_info& type) {
  const ComponentType* t = Find(type);
  return t ? &t->name : nullptr;
}

std::unique_ptr<Component> ComponentRegistry::Make(std::string_view name) {
  const ComponentType* t = Find(name);
  return t ? t->make() : nullptr;
}

void ComponentRegistry::Unregister(std::string_view prefix) {
  std::erase_if(Types(), [prefix](const ComponentType& t) { return t.name.starts_with(prefix); });
}

}  // namespace engine
