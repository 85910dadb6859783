// DES-CBC with PKCS #7: known answers (FIPS 81 and the openssl command line),
// round trips, parity, and the inputs refused.
#include "platform/crypto/Des.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/crypto/Base64.h"
#include "platform/engine/Errors.h"

namespace {

using namespace engine::crypto;

constexpr std::string_view kKey = "St4rtSh1";

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// The CBC ciphertext of an aligned `plain` without completion: a prefix of
// the completed ciphertext, as CBC chains forward only.
std::string RawCbc(const std::string& plain) { return DesCbcEncrypt(plain, kKey, kKey).substr(0, plain.size()); }

TEST(Des, MatchesTheFips81CbcExample) {
  const std::string key = FromHex("0123456789abcdef");
  const std::string iv = FromHex("1234567890abcdef");
  const std::string cipher = DesCbcEncrypt("Now is the time for all ", key, iv);
  ASSERT_EQ(cipher.size(), 32u);  // three blocks and a full completion block
  EXPECT_EQ(cipher.substr(0, 24), FromHex("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"));
  EXPECT_EQ(DesCbcDecrypt(cipher, key, iv), "Now is the time for all ");
}

// openssl enc -des-cbc -K 5374347274536831 -iv 5374347274536831 -a
// (-provider legacy -provider default): the ASCII key as key and IV, as the
// script modules use it.
struct Known {
  std::string_view plain;
  std::string_view base64;
};
constexpr Known kOpensslVectors[] = {
    {"", "MgkM+QaqgXs="},
    {"print('hi')", "igxiX1U1A+YrbD3v+cTVqQ=="},
    {"12345678", "omxu23FgDdXcmzakEoY7ug=="},
};

TEST(Des, MatchesOpensslWithAnAsciiKeyAsKeyAndIv) {
  for (const auto& [plain, base64] : kOpensslVectors) {
    EXPECT_EQ(Base64Encode(DesCbcEncrypt(plain, kKey, kKey)), base64) << plain;
    const auto cipher = Base64Decode(base64);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(DesCbcDecrypt(*cipher, kKey, kKey), plain) << base64;
  }
}

TEST(Des, IgnoresTheKeysParityBits) {
  // Four bytes of "St4rtSh1" have wrong (even) parity; flipping every low bit gives the same DES key.
  const std::string flipped = "Ru5suRi0";
  EXPECT_EQ(DesCbcEncrypt("parity", flipped, kKey), DesCbcEncrypt("parity", kKey, kKey));
  EXPECT_EQ(DesCbcDecrypt(DesCbcEncrypt("parity", kKey, kKey), flipped, kKey), "parity");
}

TEST(Des, AcceptsAWeakKey) {
  const std::string weak(8, '\x01');
  EXPECT_EQ(DesCbcDecrypt(DesCbcEncrypt("weak", weak, kKey), weak, kKey), "weak");
}

TEST(Des, RoundTripsAtLengthsZeroToSeventeen) {
  std::string plain;
  for (std::size_t size = 0; size <= 17; ++size) {
    const std::string cipher = DesCbcEncrypt(plain, kKey, "initvect");
    EXPECT_EQ(cipher.size(), (size / 8 + 1) * 8) << size;  // a full block when already aligned
    EXPECT_EQ(DesCbcDecrypt(cipher, kKey, "initvect"), plain) << size;
    plain += static_cast<char>(size % 2 ? 0xff : 0x00);
  }
}

TEST(Des, TheIvChangesTheCiphertext) {
  EXPECT_NE(DesCbcEncrypt("same", kKey, "ivivivi1"), DesCbcEncrypt("same", kKey, "ivivivi2"));
}

TEST(Des, RemovesAValidCompletionOfEverySize) {
  EXPECT_EQ(DesCbcDecrypt(RawCbc("abcdefg\x01"), kKey, kKey), "abcdefg");
  EXPECT_EQ(DesCbcDecrypt(RawCbc("abcd\x04\x04\x04\x04"), kKey, kKey), "abcd");
  EXPECT_EQ(DesCbcDecrypt(RawCbc("abcdefgh" + std::string(8, '\x08')), kKey, kKey), "abcdefgh");
}

struct BadCompletion {
  std::string plain;
  std::string_view why;
};

TEST(Des, RefusesAnInvalidCompletion) {
  const BadCompletion cases[] = {
      {std::string("abcdefg\0", 8), "last byte 0"},
      {"abcdefg\x09", "last byte 9"},
      {"abcdefg\xff", "last byte 255"},
      {"abcdefgh" + std::string(8, '\x10'), "a completion of 16"},
      {"abcdef\x01\x02", "the counted bytes differ"},
      {"abcd\x03\x04\x04\x04", "only the first counted byte differs"},
      {"\x07" + std::string(7, '\x08'), "a full block with one byte off"},
  };
  for (const auto& [plain, why] : cases) {
    EXPECT_THROW(DesCbcDecrypt(RawCbc(plain), kKey, kKey), engine::FormatError) << why;
  }
}

TEST(Des, RefusesACiphertextThatIsNotWholeBlocks) {
  const std::string cipher = DesCbcEncrypt("sixteen bytes...", kKey, kKey);
  for (const std::size_t size : {0, 1, 7, 9, 15, 23}) {
    EXPECT_THROW(DesCbcDecrypt(cipher.substr(0, size), kKey, kKey), engine::FormatError) << size;
  }
}

TEST(Des, RefusesAKeyOrIvThatIsNot8Bytes) {
  const std::string cipher = DesCbcEncrypt("text", kKey, kKey);
  for (const std::string_view bad : {"", "St4rtSh", "St4rtSh1x"}) {
    EXPECT_THROW(DesCbcEncrypt("text", bad, kKey), engine::ArgumentError) << bad;
    EXPECT_THROW(DesCbcEncrypt("text", kKey, bad), engine::ArgumentError) << bad;
    EXPECT_THROW(DesCbcDecrypt(cipher, bad, kKey), engine::ArgumentError) << bad;
    EXPECT_THROW(DesCbcDecrypt(cipher, kKey, bad), engine::ArgumentError) << bad;
  }
  EXPECT_THROW(DesCbcDecrypt("", "short", kKey), engine::ArgumentError);  // the key is checked first
}

}  // namespace
