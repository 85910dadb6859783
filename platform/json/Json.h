// The JSON tree: values are shared nodes (std::shared_ptr<Node>), so a value
// taken from one tree into another is the same node, comparable by pointer.
// Text is read by jsoncpp's reader (single-quoted strings accepted); the tree
// and the writer are ours. Objects keep their keys in insertion (document) order.
// Containers never hold an empty pointer: a JSON null is a node of kind Null,
// and an array slot holding one is a hole. Scalar nodes never change once made.
#pragma once

#include <cstddef>
#include <bit>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::json {

// In the order of Node::Value's alternatives.
enum class Kind { Null, Bool, Integer, Real, String, Array, Object };

// "null", "bool", "integer", "real", "string", "array" or "object".
std::string_view ToString(Kind kind);

class Node;
using NodePtr = std::shared_ptr<Node>;

// An object member's key in eight bytes (an object's members are a large
// part of a parsed manifest): up to seven bytes are held in place, a longer
// key in a block of its own. It reads as a std::string_view; std::string(key)
// makes a copy.
class Key {
 public:
  Key() noexcept = default;
  Key(std::string_view text);  // NOLINT: implicit by design, a key is made from any text
  Key(const std::string& text) : Key(std::string_view(text)) {}  // NOLINT: implicit by design
  Key(const char* text) : Key(std::string_view(text)) {}         // NOLINT: implicit by design
  Key(const Key& other) : Key(other.View()) {}
  Key(Key&& other) noexcept : bits_(std::exchange(other.bits_, kEmpty)) {}
  Key& operator=(const Key& other) { return other.bits_ == bits_ ? *this : *this = Key(other); }
  Key& operator=(Key&& other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~Key();

  std::string_view View() const noexcept;
  operator std::string_view() const noexcept { return View(); }  // NOLINT: implicit by design
  std::size_t size() const noexcept { return View().size(); }
  bool empty() const noexcept { return View().empty(); }

  friend bool operator==(const Key& a, const Key& b) noexcept { return a.View() == b.View(); }
  friend bool operator==(const Key& a, std::string_view b) noexcept { return a.View() == b; }
  friend bool operator==(const Key& a, const std::string& b) noexcept { return a.View() == b; }
  friend bool operator==(const Key& a, const char* b) noexcept { return a.View() == b; }
  friend auto operator<=>(const Key& a, const Key& b) noexcept { return a.View() <=> b.View(); }

 private:
  // The lowest byte tells the two forms apart: odd holds the length (times
  // two, plus one) with the bytes after it in place; even is the address of
  // a block holding the length (32 bits) and then the bytes.
  static constexpr std::uint64_t kEmpty = 1;
  bool InPlace() const noexcept { return (bits_ & 1) != 0; }

  std::uint64_t bits_ = kEmpty;
};

class Node {
 public:
  using Array = std::vector<NodePtr>;
  using Member = std::pair<Key, NodePtr>;
  using Object = std::vector<Member>;
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object>;

  explicit Node(Value value) : value_(std::move(value)) {}

  // Kind queries.
  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  bool IsInteger() const { return GetKind() == Kind::Integer; }
  bool IsReal() const { return GetKind() == Kind::Real; }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  // Scalar reads; each throws engine::FormatError for a value of another kind.
  const std::string& AsString() const;
  // An integer, or a string holding a decimal integer ("-12"), read as 32 bits;
  // FormatError for anything else or a value out of range.
  std::int32_t AsInt() const;
  // The same, read as 64 bits.
  std::int64_t AsInt64() const;
  double AsDouble() const;  // a real or an integer
  bool AsBool() const;

  // Object members. Get throws engine::NotFoundError for a missing key; Find
  // returns an empty pointer instead. Set stores the very node given (an empty
  // pointer stores a new null node) and keeps a present key in its place.
  const NodePtr& Get(std::string_view key) const;
  NodePtr Find(std::string_view key) const;
  bool Has(std::string_view key) const;
  void Set(std::string_view key, NodePtr value);
  bool Remove(std::string_view key);  // true when the key was there
  std::vector<std::string> Keys() const;
  const Object& Members() const;

  // Array slots. At throws engine::NotFoundError past the end; SetAt grows the
  // array with holes up to the index; an empty pointer stores a hole.
  std::size_t Size() const;
  const NodePtr& At(std::size_t index) const;
  void Append(NodePtr value);
  void SetAt(std::size_t index, NodePtr value);
  const Array& Items() const;

  // Removes every member of an object or every slot of an array.
  void Clear();

 private:
  Array& MutableItems();
  Object& MutableMembers();

  Value value_;
};

// Factories: each makes a new node.
NodePtr MakeNull();
NodePtr MakeBool(bool value);
NodePtr MakeInt(std::int64_t value);
NodePtr MakeReal(double value);
NodePtr MakeString(std::string value);
NodePtr MakeArray();
NodePtr MakeObject();

// True for an empty pointer and for a null node.
bool IsNull(const NodePtr& node);

// Parses JSON text (single-quoted strings and comments accepted, nothing but
// blanks after the value); throws engine::FormatError with the reader's message.
NodePtr Parse(std::string_view text);

// Writes a tree as JSON text: compact, or indented by two blanks per level.
// Strings are escaped by the JSON rules; UTF-8 bytes pass through unchanged.
// An empty pointer and a real that is not finite are written as null.
std::string Write(const NodePtr& node, bool pretty = false);
// Compact JSON text in plain ASCII: besides the short escapes, every code
// point below U+0020 or above U+007E is written as "\u" and four upper-case
// hexadecimal digits (above U+FFFF as two, a surrogate pair), so that the
// text holds no line break and reads back whole. FormatError for a string
// that is not UTF-8.
std::string WriteAscii(const NodePtr& node);

// Whether `text` is UTF-8 as WriteAscii takes it: no overlong form, no
// surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);
// `text` with what is not UTF-8 replaced by U+FFFD: one for a whole sequence
// whose value is out of bounds (an overlong form, or a surrogate, which is
// what Parse makes of a lone escape such as "\udc00"), one for each other
// stray byte.
std::string MendUtf8(std::string_view text);

// A value as its text: a string as it stands, any other value in its compact JSON form.
std::string TextOf(const NodePtr& node);

// Appends `text` to `out` in double quotes, escaped by the JSON rules.
void AppendQuoted(std::string& out, std::string_view text);
// The same in WriteAscii's form.
void AppendQuotedAscii(std::string& out, std::string_view text);

}  // namespace engine::json
