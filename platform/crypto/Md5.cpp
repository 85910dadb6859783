// MD5 over nettle's incremental context; files are fed to it block by block.
#include "platform/crypto/Md5.h"

#include <nettle/md5.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/engine/Errors.h"

namespace engine::crypto {
namespace {

void Update(md5_ctx& ctx, const char* data, std::size_t size) {
  md5_update(&ctx, size, reinterpret_cast<const std::uint8_t*>(data));
}

std::string HexDigest(md5_ctx& ctx) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
  std::string text;
  text.reserve(2 * MD5_DIGEST_SIZE);
  for (const std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

}  // namespace

Md5Sum::Md5Sum() : ctx_(std::make_unique<md5_ctx>()) { md5_init(ctx_.get()); }

Md5Sum::~Md5Sum() = default;

void Md5Sum::Update(const void* data, std::size_t size) { ::engine::crypto::Update(*ctx_, static_cast<const char*>(data), size); }

std::string Md5Sum::HexDigest() { return ::engine::crypto::HexDigest(*ctx_); }

std::string Md5Hex(std::string_view bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  Update(ctx, bytes.data(), bytes.size());
  return HexDigest(ctx);
}

std::string Md5HexOfStream(std::istream& in, std::string_view name) {
  md5_ctx ctx;
  md5_init(&ctx);
  std::vector<char> block(kMd5BlockBytes);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    Update(ctx, block.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad() || !in.eof()) {
    throw IoError("MD5: [" + std::string(name) + "] read failed: " + std::strerror(errno));
  }
  return HexDigest(ctx);
}

std::string Md5HexOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("MD5: [" + path + "] cannot open for reading: " + std::strerror(errno));
  return Md5HexOfStream(in, path);
}

}  // namespace engine::crypto
