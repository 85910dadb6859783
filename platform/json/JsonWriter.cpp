// Writing the tree as JSON text, compact or indented. Strings are escaped by
// the JSON rules: the quote, the backslash and control characters; every
// other byte, UTF-8 sequences included, is copied as it stands.
#include <charconv>
#include <cmath>

#include "platform/json/Json.h"

namespace engine::json {
namespace {

class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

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
      case Kind::String: AppendQuoted(out_, node->AsString()); break;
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
      AppendQuoted(out_, members[i].first);
      out_ += pretty_ ? ": " : ":";
      Value(members[i].second);
    }
    --depth_;
    NewLine();
    out_ += '}';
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
  int depth_ = 0;
  std::string out_;
};

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string Write(const NodePtr& node, bool pretty) {
  Writer writer(pretty);
  writer.Value(node);
  return writer.Take();
}

std::string TextOf(const NodePtr& node) { return node->IsString() ? node->AsString() : Write(node); }

}  // namespace engine::json
