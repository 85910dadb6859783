// The JSON tree's nodes: kind queries, scalar reads, object members and array slots.
// Objects are a vector of members in insertion order; look-ups walk it, which
// suits the handful of keys an object of this system holds.
#include "platform/json/Json.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/engine/Errors.h"

namespace engine::json {

static_assert(std::endian::native == std::endian::little, "Key keeps its form in its lowest byte");
static_assert(sizeof(Key) == 8);

Key::Key(std::string_view text) {
  constexpr std::size_t kInPlace = sizeof bits_ - 1;
  if (text.size() <= kInPlace) {
    unsigned char bytes[sizeof bits_] = {static_cast<unsigned char>(text.size() * 2 + 1)};
    std::memcpy(bytes + 1, text.data(), text.size());
    std::memcpy(&bits_, bytes, sizeof bits_);
    return;
  }
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("JSON: key too long");
  const auto length = static_cast<std::uint32_t>(text.size());
  char* block = new char[sizeof length + text.size()];  // aligned, so its address is even
  std::memcpy(block, &length, sizeof length);
  std::memcpy(block + sizeof length, text.data(), text.size());
  bits_ = reinterpret_cast<std::uintptr_t>(block);
}

Key::~Key() {
  if (!InPlace()) delete[] reinterpret_cast<char*>(static_cast<std::uintptr_t>(bits_));
}

std::string_view Key::View() const noexcept {
  if (InPlace()) {
    const char* bytes = reinterpret_cast<const char*>(&bits_);
    return {bytes + 1, static_cast<std::size_t>((bits_ & 0xff) >> 1)};
  }
  const char* block = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(bits_));
  std::uint32_t length = 0;
  std::memcpy(&length, block, sizeof length);
  return {block + sizeof length, length};
}

namespace {

std::string Expected(std::string_view what, const Node& node) {
  std::string text = "JSON: expected " + std::string(what) + ", got " +
                     std::string(ToString(node.GetKind()));
  if (node.IsString()) text += " \"" + node.AsString() + "\"";
  return text;
}

// A decimal integer text: an optional sign, then digits only.
bool ParseDecimal(std::string_view text, std::int64_t& value) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  const bool minus = !plus && !text.empty() && text.front() == '-';
  const std::size_t first = minus ? 1 : 0;
  if (text.size() <= first || text[first] < '0' || text[first] > '9') return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string_view ToString(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Integer: return "integer";
    case Kind::Real: return "real";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "null";
}

const std::string& Node::AsString() const {
  if (!IsString()) throw FormatError(Expected("a string", *this));
  return std::get<std::string>(value_);
}

std::int64_t Node::AsInt64() const {
  if (IsInteger()) return std::get<std::int64_t>(value_);
  std::int64_t value = 0;
  if (IsString() && ParseDecimal(std::get<std::string>(value_), value)) return value;
  throw FormatError(Expected("an integer", *this));
}

std::int32_t Node::AsInt() const {
  const std::int64_t value = AsInt64();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw FormatError("JSON: integer " + std::to_string(value) + " is out of the 32-bit range");
  }
  return static_cast<std::int32_t>(value);
}

double Node::AsDouble() const {
  if (IsReal()) return std::get<double>(value_);
  if (IsInteger()) return static_cast<double>(std::get<std::int64_t>(value_));
  throw FormatError(Expected("a number", *this));
}

bool Node::AsBool() const {
  if (!IsBool()) throw FormatError(Expected("a bool", *this));
  return std::get<bool>(value_);
}

const Node::Object& Node::Members() const {
  if (!IsObject()) throw FormatError(Expected("an object", *this));
  return std::get<Object>(value_);
}

Node::Object& Node::MutableMembers() {
  if (!IsObject()) throw FormatError(Expected("an object", *this));
  return std::get<Object>(value_);
}

NodePtr Node::Find(std::string_view key) const {
  if (!IsObject()) return nullptr;
  for (const auto& member : std::get<Object>(value_)) {
    if (member.first == key) return member.second;
  }
  return nullptr;
}

const NodePtr& Node::Get(std::string_view key) const {
  for (const auto& member : Members()) {
    if (member.first == key) return member.second;
  }
  throw NotFoundError("JSON: key \"" + std::string(key) + "\" not found");
}

bool Node::Has(std::string_view key) const { return Find(key) != nullptr; }

void Node::Set(std::string_view key, NodePtr value) {
  if (!value) value = MakeNull();
  Object& members = MutableMembers();
  for (auto& member : members) {
    if (member.first == key) {
      member.second = std::move(value);
      return;
    }
  }
  members.emplace_back(key, std::move(value));
}

bool Node::Remove(std::string_view key) {
  Object& members = MutableMembers();
  const auto erased = std::erase_if(members, [key](const Member& m) { return m.first == key; });
  return erased > 0;
}

std::vector<std::string> Node::Keys() const {
  std::vector<std::string> keys;
  for (const auto& member : Members()) keys.emplace_back(member.first.View());
  return keys;
}

const Node::Array& Node::Items() const {
  if (!IsArray()) throw FormatError(Expected("an array", *this));
  return std::get<Array>(value_);
}

Node::Array& Node::MutableItems() {
  if (!IsArray()) throw FormatError(Expected("an array", *this));
  return std::get<Array>(value_);
}

std::size_t Node::Size() const { return Items().size(); }

const NodePtr& Node::At(std::size_t index) const {
  const Array& items = Items();
  if (index >= items.size()) {
    throw NotFoundError("JSON: index " + std::to_string(index) + " past the end of an array of " +
                        std::to_string(items.size()));
  }
  return items[index];
}

void Node::Append(NodePtr value) { MutableItems().push_back(value ? std::move(value) : MakeNull()); }

void Node::SetAt(std::size_t index, NodePtr value) {
  Array& items = MutableItems();
  while (items.size() <= index) items.push_back(MakeNull());
  items[index] = value ? std::move(value) : MakeNull();
}

void Node::Clear() {
  if (IsObject()) {
    std::get<Object>(value_).clear();
  } else {
    MutableItems().clear();
  }
}

NodePtr MakeNull() { return std::make_shared<Node>(Node::Value()); }
NodePtr MakeBool(bool value) { return std::make_shared<Node>(Node::Value(value)); }
NodePtr MakeInt(std::int64_t value) { return std::make_shared<Node>(Node::Value(value)); }
NodePtr MakeReal(double value) { return std::make_shared<Node>(Node::Value(value)); }
NodePtr MakeString(std::string value) { return std::make_shared<Node>(Node::Value(std::move(value))); }
NodePtr MakeArray() { return std::make_shared<Node>(Node::Value(Node::Array())); }
NodePtr MakeObject() { return std::make_shared<Node>(Node::Value(Node::Object())); }

bool IsNull(const NodePtr& node) { return !node || node->IsNull(); }

}  // namespace engine::json
