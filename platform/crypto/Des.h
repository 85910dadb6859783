// DES in CBC mode with PKCS #7 block completion, over nettle. Key and
// initialisation vector are 8 bytes each. Parity bits are ignored, as in
// standard DES implementations: a key with wrong parity enciphers like the
// same key with its parity bits set. Weak keys are accepted, not refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::crypto {

inline constexpr std::size_t kDesBlockBytes = 8;
inline constexpr std::size_t kDesKeyBytes = 8;

// The ciphertext of `plain`, completed to a multiple of 8 bytes with PKCS #7
// (1 to 8 bytes, each holding the count; a full block when already aligned).
// Throws engine::ArgumentError when `key` or `iv` is not 8 bytes.
std::string DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);

// The plaintext of `cipher` with its PKCS #7 completion removed. Throws
// engine::ArgumentError when `key` or `iv` is not 8 bytes, and
// engine::FormatError when `cipher` is empty or not a multiple of 8 bytes, or
// its completion is invalid (last byte not 1..8, or the bytes it counts unequal).
std::string DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

}  // namespace engine::crypto
