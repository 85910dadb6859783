// Local addresses: files of the device and assets of the app package.
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <string_view>

#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/net/Transfer.h"

namespace engine::net {
namespace {

constexpr std::string_view kFile = "file://";
constexpr std::string_view kJar = "jar:file://";
constexpr std::string_view kJarSeparator = "!/";

void Fail(Transfer& t, const std::string& why) { FailTransfer(t, why); }

// Ends a local read the way a network reply ends: with a body file the bytes pass through TakeBody
// and FinishBody, otherwise the vector becomes the body without a copy. The done flag is left to
// NetService::RunPass.
void Succeed(Transfer& t, std::vector<std::uint8_t> body) {
  if (t.file) {
    try {
      TakeBody(t, reinterpret_cast<const char*>(body.data()), body.size());
    } catch (const std::exception& e) {
      return Fail(t, e.what());
    }
    FinishBody(t);
    // FinishBody reports its failure through the error text; the transfer then must not get the
    // 200 and full progress below.
    if (!t.error.empty()) return;
  } else {
    t.received = static_cast<std::int64_t>(body.size());
    t.body = std::move(body);
  }
  t.responseCode = 200;
  t.progress = 1;
}

// "file:///a/b" and "file:////a/b" both name /a/b.
std::string LocalPath(std::string_view rest) {
  while (rest.size() > 1 && rest[0] == '/' && rest[1] == '/') rest.remove_prefix(1);
  return std::string(rest);
}

// Only a regular file is read: a named pipe or a device there counts as no
// file, and the open never waits on one.
void ReadFile(Transfer& t, const std::string& path) {
  FileDescriptor fd;
  try {
    fd = OpenRegularFile(path);
  } catch (const IoError&) {
    return Fail(t, "no such file " + path);
  }
  if (fd.Get() < 0) return Fail(t, "no such file " + path);
  std::vector<std::uint8_t> body;
  std::uint8_t block[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), block, sizeof block);
    // A signal interrupted the read before any byte came; it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(t, "cannot read " + path);
    if (got == 0) break;
    // Checked before the block is appended, so the body in memory never exceeds the limit, even if
    // the file grows while it is read.
    if (std::ssize(body) + got > kMaxBodyBytes) return Fail(t, "the file " + path + " is longer than a body may be");
    body.insert(body.end(), block, block + got);
  }
  Succeed(t, std::move(body));
}

void ReadPackageEntry(Transfer& t, const std::string& package, const std::string& entry) {
  int code = 0;
  zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, &code);
  if (!archive) return Fail(t, "cannot open the package " + package);
  zip_stat_t stat;
  zip_file_t* file = nullptr;
  // The size sets the buffer and is compared with the bytes read, so an entry whose size libzip
  // does not know counts as absent.
  if (zip_stat(archive, entry.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
    file = zip_fopen(archive, entry.c_str(), 0);
  }
  if (!file) {
    zip_discard(archive);
    return Fail(t, "the package has no " + entry);
  }
  std::vector<std::uint8_t> body(stat.size);
  const zip_int64_t read = zip_fread(file, body.data(), stat.size);
  zip_fclose(file);
  zip_discard(archive);
  // A short read counts as damage as much as an error (-1) does. An empty entry reads 0 of 0 bytes
  // and succeeds.
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return Fail(t, "the package entry " + entry + " is damaged");
  Succeed(t, std::move(body));
}

}  // namespace

// True means that the address was of a local kind, even when reading it failed and the transfer
// holds the error. False leaves the transfer untouched, for the caller to refuse.
bool ReadLocalAddress(Transfer& t) {
  const std::string_view url = t.url;
  if (url.starts_with(kJar)) {
    const std::string_view rest = url.substr(kJar.size());
    const auto bang = rest.find(kJarSeparator);
    if (bang == std::string_view::npos) {
      Fail(t, "a package address needs \"!/\" before the entry");
    } else {
      ReadPackageEntry(t, LocalPath(rest.substr(0, bang)), std::string(rest.substr(bang + kJarSeparator.size())));
    }
    return true;
  }
  if (url.starts_with(kFile)) {
    ReadFile(t, LocalPath(url.substr(kFile.size())));
    return true;
  }
  return false;
}

}  // namespace engine::net
