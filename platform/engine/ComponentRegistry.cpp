// The component registry. Types are few and looked up by name at load
// time only, so a plain list is enough.
#include "platform/engine/ComponentRegistry.h"

#include <cmath>
#include <deque>

#include "platform/engine/Errors.h"

namespace engine {
namespace {

std::deque<ComponentType>& Types() {
  static std::deque<ComponentType> types;  // deque: references stay valid on growth
  return types;
}

[[noreturn]] void WrongKind(std::string_view field, std::string_view expected, const FieldValue& v) {
  throw FormatError("field \"" + std::string(field) + "\": " + std::string(expected) +
                    " expected, got " + Describe(v));
}

}  // namespace

std::string Describe(const FieldValue& value) {
  switch (value.index()) {
    case 0: return std::get<bool>(value) ? "true" : "false";
    case 1: return "integer " + std::to_string(std::get<std::int64_t>(value));
    case 2: return "number " + std::to_string(std::get<double>(value));
    default: return "text \"" + std::get<std::string>(value) + "\"";
  }
}

namespace detail {

bool ToBool(const FieldValue& v, std::string_view field) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  WrongKind(field, "true or false", v);
}

std::int64_t ToInt(const FieldValue& v, std::string_view field) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v); d && std::floor(*d) == *d) {
    return static_cast<std::int64_t>(*d);
  }
  WrongKind(field, "an integer", v);
}

double ToReal(const FieldValue& v, std::string_view field) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  WrongKind(field, "a number", v);
}

std::string ToText(const FieldValue& v, std::string_view field) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  WrongKind(field, "a text", v);
}

}  // namespace detail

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
