// MD5 signs (nettle): of bytes in memory, of a stream, of a file, and of
// bytes fed piece by piece as they arrive (Md5Sum). Streams and files are
// read in blocks of kMd5BlockBytes, never whole into memory.
// A sign is 32 lower-case hexadecimal digits, two per byte, high digit first.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

struct md5_ctx;

namespace engine::crypto {

inline constexpr std::size_t kMd5BlockBytes = 64 * 1024;

// The sign of bytes fed in pieces: Update as they come, then HexDigest once.
class Md5Sum {
 public:
  Md5Sum();
  ~Md5Sum();
  Md5Sum(const Md5Sum&) = delete;
  Md5Sum& operator=(const Md5Sum&) = delete;

  void Update(const void* data, std::size_t size);
  // The sign of everything fed so far; the sum starts again empty.
  std::string HexDigest();

 private:
  std::unique_ptr<md5_ctx> ctx_;
};

// The sign of `bytes`.
std::string Md5Hex(std::string_view bytes);

// The sign of everything left in `in`; throws engine::IoError when a read
// fails. `name` names the stream in the error message.
std::string Md5HexOfStream(std::istream& in, std::string_view name);

// The sign of a file opened for reading; throws engine::IoError when the file
// cannot be opened or read.
std::string Md5HexOfFile(const std::string& path);

}  // namespace engine::crypto
