#include "bridge/LoginText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace bridge {
namespace {

// `text` escaped by the JSON rules for a single-quoted string.
std::string Escaped(const std::string& text) {
  std::string quoted;
  engine::json::AppendQuoted(quoted, text);
  std::string out;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {  // without the double quotes
    if (quoted[i] == '\'') {
      out += "\\u0027";
    } else {
      out += quoted[i];
    }
  }
  return out;
}

bool KeyHoldsToken(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  return key.find("token") != std::string::npos;
}

engine::json::NodePtr Masked(const engine::json::NodePtr& node) {
  if (node->IsArray()) {
    engine::json::NodePtr array = engine::json::MakeArray();
    for (const auto& item : node->Items()) array->Append(Masked(item));
    return array;
  }
  if (!node->IsObject()) return node;
  engine::json::NodePtr object = engine::json::MakeObject();
  for (const auto& [key, value] : node->Members()) {
    object->Set(key, KeyHoldsToken(key) ? engine::json::MakeString("***") : Masked(value));
  }
  return object;
}

}  // namespace

std::string LoginText(const engine::native::UserRecord& user, int channelType) {
  return "{'uid':'" + Escaped(user.userId) + "','token':'" + Escaped(user.token) + "','userName':'" +
         Escaped(user.userName) + "','channelType':'" + std::to_string(channelType) + "'}";
}

std::string MaskedLoginResult(const std::string& text) {
  try {
    engine::json::NodePtr node = engine::json::Parse(text);
    if (node->IsObject()) return engine::json::Write(Masked(node));
  } catch (const engine::Error&) {
    // not JSON: shown by its length
  }
  return "(" + std::to_string(text.size()) + " bytes, not a JSON object)";
}

}  // namespace bridge
