// DES-CBC over nettle's des and cbc. The key's parity bits are set before
// des_set_key, so that a key with wrong parity (any ASCII text, say) works
// whatever a nettle version does with parity; des_set_key's weak-key answer
// is ignored, its schedule is complete either way.
#include "platform/crypto/Des.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstdint>

#include "platform/engine/Errors.h"

namespace engine::crypto {
namespace {

const std::uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::uint8_t* Bytes(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

void CheckSize(std::string_view what, std::string_view value) {
  if (value.size() != kDesKeyBytes) {
    throw ArgumentError("DES: " + std::string(what) + " must be 8 bytes (got " + std::to_string(value.size()) + ")");
  }
}

// A key schedule for `key`, parity bits set first.
des_ctx MakeContext(std::string_view key, std::string_view iv) {
  CheckSize("key", key);
  CheckSize("iv", iv);
  std::uint8_t fixed[DES_KEY_SIZE];
  des_fix_parity(DES_KEY_SIZE, fixed, Bytes(key));
  des_ctx ctx;
  static_cast<void>(des_set_key(&ctx, fixed));  // 0 only for a weak key
  return ctx;
}

void Encrypt(const void* ctx, std::size_t size, std::uint8_t* dst, const std::uint8_t* src) {
  des_encrypt(static_cast<const des_ctx*>(ctx), size, dst, src);
}

void Decrypt(const void* ctx, std::size_t size, std::uint8_t* dst, const std::uint8_t* src) {
  des_decrypt(static_cast<const des_ctx*>(ctx), size, dst, src);
}

// The size of the PKCS #7 completion at the end of `plain`; throws FormatError when it is invalid.
std::size_t CompletionOf(const std::string& plain) {
  const auto count = static_cast<std::uint8_t>(plain.back());
  if (count < 1 || count > kDesBlockBytes) {
    throw FormatError("DES: invalid PKCS #7 completion (last byte " + std::to_string(count) + ", expected 1..8)");
  }
  for (std::size_t i = plain.size() - count; i < plain.size(); ++i) {
    if (static_cast<std::uint8_t>(plain[i]) != count) {
      throw FormatError("DES: invalid PKCS #7 completion (" + std::to_string(count) +
                        " bytes of the same value expected)");
    }
  }
  return count;
}

}  // namespace

std::string DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
  const des_ctx ctx = MakeContext(key, iv);
  const std::size_t completion = kDesBlockBytes - plain.size() % kDesBlockBytes;
  std::string block(plain);
  block.append(completion, static_cast<char>(completion));
  std::string chain(iv);
  cbc_encrypt(&ctx, &Encrypt, DES_BLOCK_SIZE, Bytes(chain), block.size(), Bytes(block), Bytes(block));
  return block;
}

std::string DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
  const des_ctx ctx = MakeContext(key, iv);
  if (cipher.empty() || cipher.size() % kDesBlockBytes != 0) {
    throw FormatError("DES: ciphertext of " + std::to_string(cipher.size()) +
                      " bytes (expected a positive multiple of 8)");
  }
  std::string plain(cipher.size(), '\0');
  std::string chain(iv);
  cbc_decrypt(&ctx, &Decrypt, DES_BLOCK_SIZE, Bytes(chain), cipher.size(), Bytes(plain), Bytes(cipher));
  plain.resize(plain.size() - CompletionOf(plain));
  return plain;
}

}  // namespace engine::crypto
