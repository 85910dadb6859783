// Fuzzes the login text that the aggregator adapter hands the game: the
// user id, token and user name (the input split at its first two zero
// bytes) with a channel type. The text must read back, by the JSON reader
// that accepts single quotes, as exactly the four members in order, each
// value as it was given: no quote, backslash or control byte breaks the
// reading or adds a member.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/LoginText.h"
#include "fuzz/FuzzCheck.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace {

void Check(bool ok, const char* what) { fuzzing::Check(ok, "fuzz_login_text", what); }

std::vector<std::string> Split(std::string_view bytes) {
  std::vector<std::string> parts;
  for (int i = 0; i < 2; ++i) {
    const std::size_t zero = bytes.find('\0');
    parts.emplace_back(bytes.substr(0, zero));
    bytes = zero == std::string_view::npos ? std::string_view() : bytes.substr(zero + 1);
  }
  parts.emplace_back(bytes);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  const engine::native::UserRecord user{parts[0], parts[2], parts[1]};
  const int channelType = size > 0 ? static_cast<int>(data[0]) - 128 : 0;
  engine::json::NodePtr read;
  try {
    read = engine::json::Parse(bridge::LoginText(user, channelType));
  } catch (const engine::Error&) {
    Check(false, "the login text does not read as JSON");
  }
  Check(read->IsObject(), "the login text is not an object");
  Check(read->Keys() == std::vector<std::string>{"uid", "token", "userName", "channelType"}, "members added or lost");
  Check(read->Get("uid")->AsString() == user.userId, "the user id changed");
  Check(read->Get("token")->AsString() == user.token, "the token changed");
  Check(read->Get("userName")->AsString() == user.userName, "the user name changed");
  Check(read->Get("channelType")->AsString() == std::to_string(channelType), "the channel type changed");
  return 0;
}
