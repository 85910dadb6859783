// Reading JSON text: jsoncpp's reader checks and parses the text, then its
// value is copied into our tree. jsoncpp keeps object members sorted by key,
// so each object's members are put back in document order by their offsets.
// jsoncpp ends a single-quoted string at its first double quote, silently
// dropping the rest; so single-quoted strings are first rewritten in double
// quotes, an inner double quote escaped.
#include <json/json.h>

#include <algorithm>
#include <memory>

#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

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
