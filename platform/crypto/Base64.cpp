// Base64 over nettle's encoder and decoder. nettle's decoder alone differs
// from a platform decoder: it reads "A===" as no bytes, skips "\f" and "\v"
// too, and refuses unused bits that are not zero ("QR=="). So the text is
// checked and made compact here first; nettle then only sees whole, padded,
// canonical quads of the alphabet.
#include "platform/crypto/Base64.h"

#include <nettle/base64.h>

#include <cstdint>

namespace engine::crypto {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSkippedSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` without the white space a platform decoder skips.
std::string WithoutSpace(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text) {
    if (!IsSkippedSpace(c)) compact += c;
  }
  return compact;
}

// The number of "=" at the end of a compact text that is otherwise all
// alphabet, whole quads and padded correctly; -1 when it is not.
int PaddingOf(const std::string& compact) {
  if (compact.size() % 4 != 0) return -1;
  int padding = 0;
  while (padding < 2 && padding < static_cast<int>(compact.size()) &&
         compact[compact.size() - 1 - static_cast<std::size_t>(padding)] == '=') {
    ++padding;
  }
  for (std::size_t i = 0; i + static_cast<std::size_t>(padding) < compact.size(); ++i) {
    if (kAlphabet.find(compact[i]) == std::string_view::npos) return -1;  // also a third "=" or an inner one
  }
  return padding;
}

// Clears the bits of the last data character that padding leaves unused, so
// that nettle (which refuses them) decodes what platform decoders decode.
void ClearUnusedBits(std::string& compact, int padding) {
  if (padding == 0) return;
  char& last = compact[compact.size() - 1 - static_cast<std::size_t>(padding)];
  const std::size_t mask = padding == 2 ? 0x30 : 0x3c;
  last = kAlphabet[kAlphabet.find(last) & mask];
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(text.data(), bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string compact = WithoutSpace(text);
  const int padding = PaddingOf(compact);
  if (padding < 0) return std::nullopt;
  ClearUnusedBits(compact, padding);
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::string bytes(BASE64_DECODE_LENGTH(compact.size()), '\0');
  std::size_t size = bytes.size();
  if (!base64_decode_update(&ctx, &size, reinterpret_cast<std::uint8_t*>(bytes.data()), compact.size(),
                            compact.data()) ||
      !base64_decode_final(&ctx)) {
    return std::nullopt;  // not reached for a checked text; kept as nettle's own word
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace engine::crypto
