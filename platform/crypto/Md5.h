// MD5 signs (nettle): of bytes in memory, of a stream and of a file. Streams
// and files are read in blocks of kMd5BlockBytes, never whole into memory.
// A sign is 32 lower-case hexadecimal digits, two per byte, high digit first.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace engine::crypto {

inline constexpr std::size_t kMd5BlockBytes = 64 * 1024;

// The sign of `bytes`.
std::string Md5Hex(std::string_view bytes);

// The sign of everything left in `in`; throws engine::IoError when a read
// fails. `name` names the stream in the error message.
std::string Md5HexOfStream(std::istream& in, std::string_view name);

// The sign of a file opened for reading; throws engine::IoError when the file
// cannot be opened or read.
std::string Md5HexOfFile(const std::string& path);

}  // namespace engine::crypto
