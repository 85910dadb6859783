// Reading JSON text: jsoncpp's reader checks and parses the text, then its
// value is copied into our tree. jsoncpp keeps object members sorted by key,
// so each object's members are put back in document order by their offsets.
// jsoncpp ends a single-quoted string at its first double quote, silently
// dropping the rest; so single-quoted strings are first rewritten in double
// quotes, an inner double quote escaped.
#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/json/Json.h"
#include "platform/json/NodeSlabs.h"

namespace engine::json {
namespace {

// Copies the double-quoted string starting at `i`; returns the index past it.
std::size_t CopyString(std::string_view text, std::size_t i, std::string& out) {
  const std::size_t start = i++;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  i = std::min(i + 1, text.size());
  out.append(text.substr(start, i - start));
  return i;
}

// Copies the single-quoted string starting at `i` in double quotes.
std::size_t RequoteString(std::string_view text, std::size_t i, std::string& out) {
  out += '"';
  for (++i; i < text.size() && text[i] != '\'';) {
    if (text[i] == '"') {
      out += "\\\"";
      ++i;
    } else {
      const std::size_t length = text[i] == '\\' ? 2 : 1;  // an escape goes as it stands
      out.append(text.substr(i, length));
      i += length;
    }
  }
  if (i < text.size()) out += '"';  // an unclosed string stays unclosed for the reader
  return std::min(i + 1, text.size());
}

// Copies the comment starting at `i` ("//" to the line's end, or "/* */").
std::size_t CopyComment(std::string_view text, std::size_t i, std::string& out) {
  const bool line = text[i + 1] == '/';
  const std::size_t end = line ? text.find('\n', i) : text.find("*/", i + 2);
  const std::size_t stop = end == std::string_view::npos ? text.size() : end + (line ? 0 : 2);
  out.append(text.substr(i, stop - i));
  return stop;
}

std::string DoubleQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      i = CopyString(text, i, out);
    } else if (c == '\'') {
      i = RequoteString(text, i, out);
    } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      i = CopyComment(text, i, out);
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

NodePtr Convert(const Json::Value& value);

NodePtr ConvertObject(const Json::Value& value) {
  std::vector<Json::ValueConstIterator> members;
  for (auto it = value.begin(); it != value.end(); ++it) members.push_back(it);
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return (*a).getOffsetStart() < (*b).getOffsetStart();
  });
  // jsoncpp has already kept one member per key, so members go in unchecked.
  Node::Object object;
  object.reserve(members.size());
  for (const auto& it : members) object.emplace_back(it.name(), Convert(*it));
  return std::make_shared<Node>(Node::Value(std::move(object)));
}

NodePtr ConvertArray(const Json::Value& value) {
  Node::Array array;
  array.reserve(value.size());
  for (const auto& item : value) array.push_back(Convert(item));
  return std::make_shared<Node>(Node::Value(std::move(array)));
}

NodePtr Convert(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue: return MakeNull();
    case Json::booleanValue: return MakeBool(value.asBool());
    case Json::stringValue: return MakeString(value.asString());
    case Json::arrayValue: return ConvertArray(value);
    case Json::objectValue: return ConvertObject(value);
    case Json::realValue: return MakeReal(value.asDouble());
    case Json::intValue:
    case Json::uintValue:
      // Past the signed 64-bit range an integer can only be kept as a real.
      if (value.isInt64()) return MakeInt(value.asInt64());
      return MakeReal(value.asDouble());
  }
  return MakeNull();
}

// The common form read straight into our tree, about four times as fast as
// the full reader and without its copy of the whole tree: double-quoted
// strings without escapes or control characters, integers of at most 18
// digits without a leading zero, true, false, null, and objects with no key
// twice, nested at most kMaxDepth deep. For any other text Read gives
// nothing and the full reader decides, with its tree and its messages; for a
// text it reads, the tree is the one the full reader would give (members in
// document order, containers exactly as long as they are). Integers from 0
// to 255 are shared nodes within one text, and so is a member's string equal
// to the last string read under the same key (a manifest's entries mostly
// share their sub-directory): scalar nodes never change. A large text's
// nodes (a manifest's) are made in the reader's slabs (NodeSlabs.h): no
// malloc header per node, and none of them in the heap among the strings.
class FastReader {
 public:
  explicit FastReader(std::string_view text) : text_(text), slabs_(text.size() >= kSlabsFrom) {}

  NodePtr Read() {
    const detail::SlabArena::Scope scope(arena_);
    SkipBlanks();
    NodePtr root = Value(0);
    SkipBlanks();
    return root && at_ == text_.size() ? root : nullptr;
  }

 private:
  static constexpr std::size_t kMaxDepth = 200;
  static constexpr std::size_t kRememberedKeys = 8;  // keys whose last string is kept for sharing
  static constexpr std::size_t kSlabsFrom = 64 * 1024;  // text bytes from which nodes are made in slabs

  NodePtr Make(Node::Value value) const {
    if (!slabs_) return std::make_shared<Node>(std::move(value));
    return std::allocate_shared<Node>(detail::SlabAllocator<Node>(), std::move(value));
  }

  bool More() const { return at_ < text_.size(); }
  char Peek() const { return text_[at_]; }
  void SkipBlanks() {
    while (More() && (Peek() == ' ' || Peek() == '\n' || Peek() == '\r' || Peek() == '\t')) ++at_;
  }
  bool Take(char c) {
    if (!More() || Peek() != c) return false;
    ++at_;
    return true;
  }

  NodePtr Value(std::size_t depth) {
    if (!More()) return nullptr;
    switch (Peek()) {
      case '{': return depth < kMaxDepth ? ObjectValue(depth) : nullptr;
      case '[': return depth < kMaxDepth ? ArrayValue(depth) : nullptr;
      case '"': {
        std::string_view text;
        return String(text) ? Make(std::string(text)) : nullptr;
      }
      case 't': return Word("true") ? Make(true) : nullptr;
      case 'f': return Word("false") ? Make(false) : nullptr;
      case 'n': return Word("null") ? Make(std::monostate()) : nullptr;
      default: return Integer();
    }
  }

  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // At a '"': the string's bytes, when it needs no decoding.
  bool String(std::string_view& out) {
    const std::size_t start = ++at_;
    for (; More(); ++at_) {
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        out = text_.substr(start, at_++ - start);
        return true;
      }
      if (c == '\\' || c < 0x20) return false;
    }
    return false;
  }

  NodePtr Integer() {
    const bool negative = Take('-');
    const std::size_t digits = at_;
    std::int64_t value = 0;
    while (More() && Peek() >= '0' && Peek() <= '9') {
      if (at_ - digits == 18) return nullptr;  // a 19th digit might not fit
      value = value * 10 + (text_[at_++] - '0');
    }
    const std::size_t count = at_ - digits;
    if (count == 0 || (text_[digits] == '0' && (count > 1 || negative))) return nullptr;
    if (More() && (Peek() == '.' || Peek() == 'e' || Peek() == 'E')) return nullptr;
    if (negative) return Make(-value);
    if (value > 255) return Make(value);
    NodePtr& shared = small_[static_cast<std::size_t>(value)];
    if (!shared) shared = Make(value);
    return shared;
  }

  NodePtr ArrayValue(std::size_t depth) {
    ++at_;
    if (scratchItems_.size() <= depth) scratchItems_.resize(depth + 1);
    SkipBlanks();
    if (!Take(']')) {
      for (;;) {
        SkipBlanks();
        NodePtr item = Value(depth + 1);
        if (!item) return nullptr;
        scratchItems_[depth].push_back(std::move(item));
        SkipBlanks();
        if (Take(']')) break;
        if (!Take(',')) return nullptr;
      }
    }
    std::vector<NodePtr>& scratch = scratchItems_[depth];
    Node::Array items(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
    scratch.clear();
    return Make(std::move(items));
  }

  NodePtr ObjectValue(std::size_t depth) {
    ++at_;
    if (scratchMembers_.size() <= depth) scratchMembers_.resize(depth + 1);
    SkipBlanks();
    if (!Take('}')) {
      for (;;) {
        SkipBlanks();
        std::string_view key;
        if (!More() || Peek() != '"' || !String(key)) return nullptr;
        SkipBlanks();
        if (!Take(':')) return nullptr;
        SkipBlanks();
        NodePtr value = More() && Peek() == '"' ? MemberString(key) : Value(depth + 1);
        if (!value) return nullptr;
        scratchMembers_[depth].emplace_back(key, std::move(value));
        SkipBlanks();
        if (Take('}')) break;
        if (!Take(',')) return nullptr;
      }
    }
    std::vector<std::pair<std::string_view, NodePtr>>& scratch = scratchMembers_[depth];
    if (RepeatsAKey(scratch)) return nullptr;
    Node::Object members;
    members.reserve(scratch.size());
    for (auto& [key, value] : scratch) members.emplace_back(key, std::move(value));
    scratch.clear();
    return Make(std::move(members));
  }

  // At a '"': a member's string, the node of the last string under `key` when the text is the same.
  NodePtr MemberString(std::string_view key) {
    std::string_view text;
    if (!String(text)) return nullptr;
    auto last = std::find_if(lastStrings_.begin(), lastStrings_.end(), [&](const auto& s) { return s.first == key; });
    if (last != lastStrings_.end() && last->second->AsString() == text) return last->second;
    NodePtr node = Make(std::string(text));
    if (last != lastStrings_.end()) {
      last->second = node;
    } else if (lastStrings_.size() < kRememberedKeys) {
      lastStrings_.emplace_back(key, node);
    }
    return node;
  }

  static bool RepeatsAKey(const std::vector<std::pair<std::string_view, NodePtr>>& members) {
    if (members.size() <= 8) {
      for (std::size_t i = 1; i < members.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (members[i].first == members[j].first) return true;
        }
      }
      return false;
    }
    std::vector<std::string_view> keys;
    keys.reserve(members.size());
    for (const auto& member : members) keys.push_back(member.first);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }

  detail::SlabArena arena_;  // the open slab, let go when the reader ends
  std::string_view text_;
  bool slabs_;               // nodes in slabs (a large text) or one by one
  std::size_t at_ = 0;
  std::vector<std::vector<NodePtr>> scratchItems_;  // per depth: the items of the array being read
  std::vector<std::vector<std::pair<std::string_view, NodePtr>>> scratchMembers_;  // likewise for objects
  NodePtr small_[256];
  std::vector<std::pair<std::string_view, NodePtr>> lastStrings_;  // per key: the last string read under it
};

std::unique_ptr<Json::CharReader> MakeReader() {
  Json::CharReaderBuilder builder;
  builder["allowSingleQuotes"] = true;
  builder["failIfExtra"] = true;
  builder["collectComments"] = false;
  return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

}  // namespace

NodePtr Parse(std::string_view text) {
  std::string requoted;
  if (text.find('\'') != std::string_view::npos) {
    requoted = DoubleQuoted(text);
    text = requoted;
  }
  if (NodePtr fast = FastReader(text).Read()) return fast;
  const auto reader = MakeReader();
  Json::Value root;
  std::string errors;
  bool ok = false;
  try {
    ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const Json::Exception& e) {  // the nesting limit is thrown, not reported
    errors = e.what();
  }
  if (!ok) {
    while (!errors.empty() && errors.back() == '\n') errors.pop_back();
    throw FormatError("JSON: cannot parse: " + errors);
  }
  return Convert(root);
}

}  // namespace engine::json
