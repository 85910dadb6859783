// The two texts the Lua host reads from outside: a script module's asset text
// (Base64 of its DES-CBC ciphertext) and the script call text
// {'fun':...,'arg':...}. Header only, so that the fuzz targets build them
// from the crypto and JSON sources alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/json/Json.h"

namespace Launcher {

// A module's asset text to its Lua source: Base64, then DES-CBC with PKCS #7
// under `key` and `iv`, then a UTF-8 byte-order mark at the start dropped.
// Nothing when the text is not Base64; engine::FormatError when the
// ciphertext does not decipher.
inline std::optional<std::string> DecodeModuleText(std::string_view data, std::string_view key,
                                                   std::string_view iv) {
  const std::optional<std::string> cipher = engine::crypto::Base64Decode(data);
  if (!cipher) return std::nullopt;
  std::string plain = engine::crypto::DesCbcDecrypt(*cipher, key, iv);
  if (plain.starts_with("\xEF\xBB\xBF")) plain.erase(0, 3);  // a UTF-8 byte-order mark
  return plain;
}

struct ScriptCall {
  std::string fun;  // the global Lua function's name
  std::string arg;  // its only argument
};

// The call text's "fun" and "arg"; engine::FormatError for a text that does
// not parse or is not an object, engine::NotFoundError for a missing member.
inline ScriptCall ReadScriptCall(std::string_view js) {
  const engine::json::NodePtr call = engine::json::Parse(js);
  return {engine::json::TextOf(call->Get("fun")), engine::json::TextOf(call->Get("arg"))};
}

}  // namespace Launcher
