// Reading JSON text: jsoncpp's reader checks and parses the text, then its
// value is copied into our tree. jsoncpp keeps object members sorted by key,
// so each object's members are put back in document order by their offsets.
#include <json/json.h>

#include <algorithm>
#include <memory>

#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace engine::json {
namespace {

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
