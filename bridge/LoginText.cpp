#include "bridge/LoginText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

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

// The tree with every member whose key holds "token" replaced by "***", in
// one pass: the members go into the new object as they stand (the parsed
// object holds each key once), never set one by one by a search for the key.
engine::json::NodePtr Masked(const engine::json::NodePtr& node) {
  using engine::json::Node;
  if (node->IsArray()) {
    Node::Array items;
    items.reserve(node->Size());
    for (const auto& item : node->Items()) items.push_back(Masked(item));
    return std::make_shared<Node>(Node::Value(std::move(items)));
  }
  if (!node->IsObject()) return node;
  Node::Object members;
  members.reserve(node->Members().size());
  for (const auto& [key, value] : node->Members()) {
    members.emplace_back(key, KeyHoldsToken(std::string(key)) ? engine::json::MakeString("***") : Masked(value));
  }
  return std::make_shared<Node>(Node::Value(std::move(members)));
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
