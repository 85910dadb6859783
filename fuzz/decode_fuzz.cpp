// Fuzzes the Lua host's deciphering of a module's asset text (Base64, then
// DES-CBC with PKCS #7 under the build's script key, then a leading
// byte-order mark dropped) on arbitrary text: it returns nothing, returns a
// text, or throws engine::FormatError, and never anything else. A text it
// returns enciphers and deciphers back to itself (less a leading mark).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "launcher/ScriptKey.h"
#include "launcher/ScriptTexts.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/engine/Errors.h"

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

std::optional<std::string> Decode(std::string_view text) {
  return Launcher::DecodeModuleText(text, Launcher::kScriptKey, Launcher::kScriptKey);
}

void Check(bool ok, const char* what) { fuzzing::Check(ok, "fuzz_decode", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> source;
  try {
    source = Decode(text);
  } catch (const engine::FormatError&) {
    return 0;  // a ciphertext that does not decipher
  }
  if (!source) {
    Check(!engine::crypto::Base64Decode(text), "nothing for a text that is Base64");
    return 0;
  }
  const std::string again = engine::crypto::Base64Encode(
      engine::crypto::DesCbcEncrypt(*source, Launcher::kScriptKey, Launcher::kScriptKey));
  const std::string expected = source->starts_with(kMark) ? source->substr(kMark.size()) : *source;
  Check(Decode(again) == expected, "a deciphered text does not encipher back to itself");
  return 0;
}
