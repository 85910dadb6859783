// Writing the tree as JSON text, compact or indented. Strings are escaped by
// the JSON rules: the quote, the backslash and control characters; every
// other byte, UTF-8 sequences included, is copied as it stands. The ASCII
// form escapes every code point outside U+0020..U+007E.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace engine::json {
namespace {

class Writer {
 public:
  Writer(bool pretty, bool ascii) : pretty_(pretty), ascii_(ascii) {}

  void Value(const NodePtr& node) {
    if (!node) {
      out_ += "null";
      return;
    }
    switch (node->GetKind()) {
      case Kind::Null: out_ += "null"; break;
      case Kind::Bool: out_ += node->AsBool() ? "true" : "false"; break;
      case Kind::Integer: out_ += std::to_string(node->AsInt64()); break;
      case Kind::Real: WriteReal(node->AsDouble()); break;
      case Kind::String: Quote(node->AsString()); break;
      case Kind::Array: WriteArray(node->Items()); break;
      case Kind::Object: WriteObject(node->Members()); break;
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  // Shortest text that reads back as the same double, kept a real by ".0".
  void WriteReal(double value) {
    if (!std::isfinite(value)) {
      out_ += "null";
      return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out_ += text;
    if (text.find_first_of(".eE") == std::string_view::npos) out_ += ".0";
  }

  void WriteArray(const Node::Array& items) {
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    ++depth_;
    for (std::size_t i = 0; i < items.size(); ++i) {
      Separator(i);
      Value(items[i]);
    }
    --depth_;
    NewLine();
    out_ += ']';
  }

  void WriteObject(const Node::Object& members) {
    if (members.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    ++depth_;
    for (std::size_t i = 0; i < members.size(); ++i) {
      Separator(i);
      Quote(members[i].first);
      out_ += pretty_ ? ": " : ":";
      Value(members[i].second);
    }
    --depth_;
    NewLine();
    out_ += '}';
  }

  void Quote(std::string_view text) {
    if (ascii_) {
      AppendQuotedAscii(out_, text);
    } else {
      AppendQuoted(out_, text);
    }
  }

  void Separator(std::size_t index) {
    if (index > 0) out_ += ',';
    NewLine();
  }

  void NewLine() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * static_cast<std::size_t>(depth_), ' ');
  }

  bool pretty_;
  bool ascii_;
  int depth_ = 0;
  std::string out_;
};

// The escape of a short form, or nullptr.
const char* ShortEscape(char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
  }
}

void AppendUnit(std::string& out, std::uint32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xf];
}

// The UTF-8 sequence at `text[i]`: `length` is 0 for a byte that begins no
// complete sequence; `valid` is false for that and for a complete sequence
// whose value is out of bounds (an overlong form, a surrogate, past U+10FFFF).
struct Sequence {
  std::size_t length = 0;
  std::uint32_t cp = 0;
  bool valid = false;
};

Sequence Decode(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return {};
  std::uint32_t cp = length == 1 ? lead : lead & (0x7f >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return {};
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = cp >= kLeast[length] && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff);
  return {static_cast<std::size_t>(length), cp, valid};
}

// Decodes the UTF-8 sequence at `text[i]`, advancing `i`; FormatError for
// bytes that are not UTF-8.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const Sequence sequence = Decode(text, i);
  if (!sequence.valid) throw FormatError("JSON: the text is not UTF-8 at byte " + std::to_string(i));
  i += sequence.length;
  return sequence.cp;
}

}  // namespace

void AppendQuotedAscii(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    if (const char* escape = ShortEscape(text[i])) {
      out += escape;
      ++i;
      continue;
    }
    const std::uint32_t cp = NextCodePoint(text, i);
    if (cp >= 0x20 && cp < 0x7f) {
      out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
      AppendUnit(out, cp);
    } else {
      AppendUnit(out, 0xd800 + ((cp - 0x10000) >> 10));
      AppendUnit(out, 0xdc00 + ((cp - 0x10000) & 0x3ff));
    }
  }
  out += '"';
}

void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    if (const char* escape = ShortEscape(c)) {
      out += escape;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += "\\u00";
      out += kHex[(c >> 4) & 0xf];
      out += kHex[c & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Sequence sequence = Decode(text, i);
    if (!sequence.valid) return false;
    i += sequence.length;
  }
  return true;
}

std::string MendUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Sequence sequence = Decode(text, i);
    if (sequence.valid) {
      out.append(text.substr(i, sequence.length));
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
    }
    i += std::max<std::size_t>(sequence.length, 1);
  }
  return out;
}

std::string Write(const NodePtr& node, bool pretty) {
  Writer writer(pretty, false);
  writer.Value(node);
  return writer.Take();
}

std::string WriteAscii(const NodePtr& node) {
  Writer writer(false, true);
  writer.Value(node);
  return writer.Take();
}

std::string TextOf(const NodePtr& node) { return node->IsString() ? node->AsString() : Write(node); }

}  // namespace engine::json
