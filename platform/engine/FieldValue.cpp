// Field values: their text for messages and the scalar conversions.
#include <charconv>
#include <cmath>

#include "platform/engine/FieldCodec.h"
#include "platform/engine/FieldValue.h"

namespace engine {

const FieldValue* FieldRecord::Find(const std::string& name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &values[i];
  }
  return nullptr;
}

void FieldRecord::Add(std::string name, FieldValue value) {
  names.push_back(std::move(name));
  values.push_back(std::move(value));
}

std::string Describe(const FieldValue& value) {
  struct Describer {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return "integer " + std::to_string(i); }
    std::string operator()(double d) const { return "number " + FormatNumber(d); }
    std::string operator()(const std::string& s) const { return "text \"" + s + "\""; }
    std::string operator()(const FieldList& l) const { return "a list of " + std::to_string(l.size()); }
    std::string operator()(const FieldRecord&) const { return "a record"; }
    std::string operator()(const FieldRef& r) const { return "a reference to \"" + r.path + "\""; }
    std::string operator()(const FieldNone&) const { return "none"; }
  };
  return std::visit(Describer{}, static_cast<const FieldValue::variant&>(value));
}

void ThrowWrongKind(std::string_view where, std::string_view expected, const FieldValue& v) {
  throw FormatError("field \"" + std::string(where) + "\": " + std::string(expected) + " expected, got " +
                    Describe(v));
}

namespace detail {

bool ToBool(const FieldValue& v, std::string_view field) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  ThrowWrongKind(field, "true or false", v);
}

std::int64_t ToInt(const FieldValue& v, std::string_view field) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // A whole number within the 64-bit range (2^63 itself is not).
  if (const auto* d = std::get_if<double>(&v); d && std::floor(*d) == *d && *d >= -0x1p63 && *d < 0x1p63) {
    return static_cast<std::int64_t>(*d);
  }
  ThrowWrongKind(field, "an integer", v);
}

double ToReal(const FieldValue& v, std::string_view field) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  ThrowWrongKind(field, "a number", v);
}

std::string ToText(const FieldValue& v, std::string_view field) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  ThrowWrongKind(field, "a text", v);
}

std::vector<float> ToNumbers(const FieldValue& v, std::size_t count, std::string_view field) {
  const auto* list = std::get_if<FieldList>(&v);
  if (!list || list->size() != count) ThrowWrongKind(field, "a list of " + std::to_string(count) + " numbers", v);
  std::vector<float> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(static_cast<float>(ToReal((*list)[i], std::string(field) + "[" + std::to_string(i) + "]")));
  }
  return out;
}

FieldValue FromNumbers(std::initializer_list<float> numbers) {
  FieldList list;
  for (float f : numbers) list.emplace_back(WidenFloat(f));
  return list;
}

double WidenFloat(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  const std::string text = FormatNumber(value);
  double wide = 0;
  std::from_chars(text.data(), text.data() + text.size(), wide);
  // Double rounding could in principle move it; then the exact widening.
  return static_cast<float>(wide) == value ? wide : static_cast<double>(value);
}

}  // namespace detail
}  // namespace engine
