// FieldValue: a serialised field's value as a template holds it. Besides the
// scalars (true/false, integer, number, text) a value can be a list (a
// vector's parts, an array field), a record of named values (a nested
// struct), a reference to an object of the scene, or none (an empty
// reference or asset name).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

struct FieldValue;

using FieldList = std::vector<FieldValue>;

// Named values in their saved order.
struct FieldRecord {
  std::vector<std::string> names;
  std::vector<FieldValue> values;

  // The value named `name`, or nullptr.
  const FieldValue* Find(const std::string& name) const;
  void Add(std::string name, FieldValue value);
  friend bool operator==(const FieldRecord&, const FieldRecord&) = default;
};

// A reference to a scene object (for a component reference: the object that
// carries it). A template saves it as a path from the template's root, which
// the template layer turns into `target` once the instance is whole; 0 when
// nothing is named or the path names no object.
struct FieldRef {
  ObjectId target = 0;
  std::string path;  // as the template named it, for messages

  // The same target (the path is only for messages).
  friend bool operator==(const FieldRef& a, const FieldRef& b) { return a.target == b.target; }
};

struct FieldNone {
  friend bool operator==(FieldNone, FieldNone) { return true; }
};

struct FieldValue
    : std::variant<bool, std::int64_t, double, std::string, FieldList, FieldRecord, FieldRef, FieldNone> {
  using variant::variant;
  FieldValue() : variant(FieldNone{}) {}
};

// The value for messages: "true", "integer 3", "text \"a\"", "list of 2", ...
std::string Describe(const FieldValue& value);

}  // namespace engine
