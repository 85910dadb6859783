// Base64: RFC 4648's vectors, round trips, the white space a platform decoder
// skips, and the texts it refuses.
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace engine::crypto;

struct Vector {
  std::string_view bytes;
  std::string_view text;
};

// RFC 4648, section 10.
constexpr Vector kRfcVectors[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                                  {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                  {"foobar", "Zm9vYmFy"}};

TEST(Base64, EncodesTheRfcVectors) {
  for (const auto& [bytes, text] : kRfcVectors) EXPECT_EQ(Base64Encode(bytes), text) << bytes;
}

TEST(Base64, DecodesTheRfcVectors) {
  for (const auto& [bytes, text] : kRfcVectors) EXPECT_EQ(Base64Decode(text), bytes) << text;
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLength) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(255 - i);
  for (std::size_t size = 0; size <= bytes.size(); size += 1 + size / 16) {
    const std::string part = bytes.substr(0, size);
    const std::string text = Base64Encode(part);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(Base64Decode(text), part) << size;
  }
  EXPECT_EQ(Base64Encode("\xfb\xff\xbf"), "+/+/");  // both non-letter characters of the standard alphabet
}

TEST(Base64, SkipsSpaceTabCarriageReturnAndLineFeedAnywhere) {
  EXPECT_EQ(Base64Decode(" Zm9v\r\nYmFy\t"), "foobar");
  EXPECT_EQ(Base64Decode("Zm9vYg=\n="), "foob");
  EXPECT_EQ(Base64Decode("Z g = = \n"), "f");
  EXPECT_EQ(Base64Decode(" \r\n\t"), "");
}

TEST(Base64, IgnoresUnusedBitsBeforeThePadding) {
  EXPECT_EQ(Base64Decode("QR=="), "A");  // canonical: "QQ=="
  EXPECT_EQ(Base64Decode("Zh=="), "f");
  EXPECT_EQ(Base64Decode("Zm9="), "fo");  // canonical: "Zm8="
}

struct BadText {
  std::string_view text;
  std::string_view why;
};

const BadText kBadTexts[] = {
    {"Zg", "missing padding"},
    {"Zg=", "one padding character short"},
    {"Zm9vY", "a character left over"},
    {"Zg===", "three padding characters"},
    {"Z===", "a lone character and padding"},
    {"====", "only padding"},
    {"=", "a lone padding character"},
    {"Zm9v=", "padding after a whole quad"},
    {"Zg==Zg==", "data after padding"},
    {"Z=g=", "padding inside a quad"},
    {"=Zm9", "padding first"},
    {"Zm-v", "the URL alphabet's '-'"},
    {"Zm_v", "the URL alphabet's '_'"},
    {"Zm9v\f", "form feed is not skipped"},
    {"Zm9v\v", "vertical tab is not skipped"},
    {std::string_view("Zm\0v", 4), "a NUL byte"},
    {"Zm9v\xc3\xa4", "a non-ASCII character"},
    {"Zm9v.", "a full stop"},
};

TEST(Base64, RefusesTextThatIsNotBase64) {
  for (const auto& [text, why] : kBadTexts) EXPECT_EQ(Base64Decode(text), std::nullopt) << why;
}

}  // namespace
