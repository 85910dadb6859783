// MD5 signs of bytes, streams and files, read block by block.
#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/Errors.h"
#include "tests/testing/TempDir.h"

namespace {

using namespace engine::crypto;

TEST(Md5, KnownSigns) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Md5, FileOfSeveralBlocksMatchesTheBytes) {
  testing_support::TempDir dir;
  std::string bytes;
  for (std::size_t i = 0; i < 3 * kMd5BlockBytes + 17; ++i) bytes += static_cast<char>(i * 7 % 251);
  testing_support::WriteFile(dir.File("big.bin"), bytes);
  testing_support::WriteFile(dir.File("empty.bin"), "");
  EXPECT_EQ(Md5HexOfFile(dir.File("big.bin")), Md5Hex(bytes));
  EXPECT_EQ(Md5HexOfFile(dir.File("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
  std::istringstream stream(bytes);
  EXPECT_EQ(Md5HexOfStream(stream, "memory"), Md5Hex(bytes));
}

TEST(Md5, UnreadableFileThrows) {
  testing_support::TempDir dir;
  EXPECT_THROW(Md5HexOfFile(dir.File("missing.bin")), engine::IoError);
  EXPECT_THROW(Md5HexOfFile(dir.Path().string()), engine::IoError);  // a folder
}

}  // namespace
