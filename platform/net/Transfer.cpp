// The body of a transfer: in memory, or written to a file while its MD5 is taken.
#include "platform/net/Transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine::net {

// Takes a transfer's body piece by piece in TakeBody and settles it in FinishBody or FailTransfer.
// With a file, Write stores the bytes first and then hashes them, inline while the total is small
// and later on a thread that reads the file back. md5_ and hashed_ need no lock because they pass
// to that thread when it starts and come back when it is joined, which is why Close joins before
// it takes the digest.
BodyFile::BodyFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

BodyFile::~BodyFile() {
  StopHashing(false);
  if (fd_ >= 0) ::close(fd_);
}

void BodyFile::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw IoError("[" + name_ + "] cannot write: " + std::strerror(errno));
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void BodyFile::Write(const char* data, std::size_t size) {
  WriteAll(data, size);
  const auto bytes = static_cast<std::int64_t>(size);
  // With 1,000,000 bytes written, a piece of 48,576 reaches exactly 1,048,576 and is still hashed
  // here. One byte more starts the thread, which begins at hashed_ = 1,000,000 and reads that
  // whole piece back.
  if (!hasher_.joinable() && written_ + bytes <= kHashInlineBytes) {
    md5_.Update(data, size);
    hashed_ += bytes;
    written_ += bytes;
    return;
  }
  if (!hasher_.joinable()) hasher_ = std::thread([this] { HashBehind(); });
  {
    std::lock_guard lock(mutex_);
    written_ += bytes;
  }
  changed_.notify_one();
}

void BodyFile::HashBehind() {
  std::vector<char> block(crypto::kMd5BlockBytes * 16);
  for (;;) {
    std::int64_t upTo = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return written_ > hashed_ || ending_; });
      // A finishing stop lets the thread catch up first; an abandoning one ends it here with bytes
      // left over.
      if (abandon_ || (ending_ && written_ == hashed_)) return;
      upTo = written_;
    }
    while (hashed_ < upTo) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(upTo - hashed_, std::ssize(block)));
      // pread takes its own offset, so reading back does not move the position the writer appends
      // at.
      const ssize_t got = ::pread(fd_, block.data(), want, hashed_);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        std::lock_guard lock(mutex_);
        readError_ = "[" + name_ + "] cannot read back: " + (got < 0 ? std::strerror(errno) : "the file is shorter");
        return;
      }
      md5_.Update(block.data(), static_cast<std::size_t>(got));
      hashed_ += got;
    }
  }
}

void BodyFile::StopHashing(bool finish) {
  if (!hasher_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    abandon_ = !finish;
  }
  changed_.notify_one();
  hasher_.join();
}

std::string BodyFile::Close() {
  StopHashing(true);
  // fd_ becomes -1 before anything can throw, so the destructor does not close the descriptor a
  // second time.
  const int fd = std::exchange(fd_, -1);
  if (!readError_.empty()) {
    ::close(fd);
    throw IoError(readError_);
  }
  if (::close(fd) != 0) throw IoError("[" + name_ + "] cannot close: " + std::strerror(errno));
  return md5_.HexDigest();
}

void TakeBody(Transfer& t, const char* data, std::size_t size) {
  // Subtracting from the limit avoids overflowing the sum; a body of exactly kMaxBodyBytes still
  // fits.
  if (static_cast<std::int64_t>(size) > kMaxBodyBytes - t.received) {
    throw IoError("the body is longer than " + std::to_string(kMaxBodyBytes) + " bytes");
  }
  if (t.file) {
    try {
      t.file->Write(data, size);
    } catch (...) {
      t.writeError = true;
      throw;
    }
  } else {
    t.body.insert(t.body.end(), data, data + size);
  }
  t.received += static_cast<std::int64_t>(size);
}

void FinishBody(Transfer& t) {
  if (!t.file) return;
  try {
    t.bodyMd5 = t.file->Close();
    t.file.reset();
  } catch (const std::exception& e) {
    t.writeError = true;
    FailTransfer(t, e.what());
  }
}

void FailTransfer(Transfer& t, const std::string& why) {
  // writeError must be set before this call, or a file failure would count as a network error.
  if (!t.writeError) t.networkError = true;
  t.error = ErrorText("NET", t.url, why);
  t.file.reset();
}

}  // namespace engine::net
