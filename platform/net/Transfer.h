// Transfer: the state of one fetch, shared by the request object that the
// caller holds and the network service that performs it. The service
// completes transfers in the engine's Network pass, on the main thread.
// The body is kept in memory, or streamed into a file (BodyFile) with its
// MD5 taken over exactly the bytes written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/Md5.h"

namespace engine::net {

// The longest body a transfer takes: lengths are kept in 32 bits.
inline constexpr std::int64_t kMaxBodyBytes = std::numeric_limits<std::int32_t>::max();

// An open file that a body is written to as it arrives, and the MD5 of what
// lies in it. The first kHashInlineBytes are hashed as they are written; past
// them a thread of its own reads the file back behind the writer and hashes
// that, so the hash of a large body overlaps its transfer. Owns the
// descriptor (open for reading and writing): closed by Close or the destructor.
class BodyFile {
 public:
  static constexpr std::int64_t kHashInlineBytes = 1 << 20;

  BodyFile(int fd, std::string name);  // `name` names the file in errors
  ~BodyFile();
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  // Writes all of `data`; throws engine::IoError when the file does not take it.
  void Write(const char* data, std::size_t size);
  // Waits until everything written is hashed, closes the file and returns the
  // MD5; throws engine::IoError when the read-back or the close fails.
  std::string Close();

 private:
  void WriteAll(const char* data, std::size_t size);
  void HashBehind();  // the hashing thread
  void StopHashing(bool finish);

  int fd_;
  std::string name_;
  crypto::Md5Sum md5_;     // the writer's until the thread starts, then the thread's
  std::int64_t hashed_ = 0;  // likewise
  std::thread hasher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t written_ = 0;  // guarded by mutex_ once the thread runs
  bool ending_ = false;       // guarded: no more writes come
  bool abandon_ = false;      // guarded: stop without hashing the rest
  std::string readError_;     // guarded: why the read-back failed
};

struct Transfer {
  std::string url;
  bool networkOnly = false;  // http and https only: a local address fails
  int timeoutSeconds = 0;  // 0: none
  bool done = false;
  bool networkError = false;  // no reply: unreachable, refused, cut, timed out, missing file, too long
  bool httpError = false;     // a reply with a status of 400 or more
  bool writeError = false;    // the body file did not take the body
  std::string error;          // what went wrong, for a person; "" on success
  long responseCode = 0;
  float progress = 0;         // 0 to 1; stays 0 until the end when no length is known
  std::int64_t received = 0;  // body bytes so far, whether a length is known or not
  // Memory reserved ahead for the body at most (the size the caller expects);
  // past it the body grows as bytes arrive. 0: nothing ahead.
  std::int64_t expectedSize = 0;
  std::vector<std::uint8_t> body;  // empty when the body goes to `file`
  std::unique_ptr<BodyFile> file;  // closed when the transfer ends
  std::string bodyMd5;             // of the body written to `file`, once done
  std::string failure;             // why the transfer's own handling stopped it
  bool abandoned = false;          // the caller let go; the service drops it
};

// Starts `transfer` on the current engine's network service.
void Start(const std::shared_ptr<Transfer>& transfer);

// Takes a piece of the body into memory or the body file; throws (the file
// fails, or the body passes kMaxBodyBytes) and then sets writeError for a file.
void TakeBody(Transfer& transfer, const char* data, std::size_t size);
// Closes the body file of a transfer that ended well, recording its MD5;
// a failed close makes it a write error. Does nothing without a file.
void FinishBody(Transfer& transfer);
// Marks the transfer failed with `why` (a network error unless the body
// file failed) and closes its body file.
void FailTransfer(Transfer& transfer, const std::string& why);

// Reads a local address at once: "file:///<path>" or
// "jar:file://<package>!/assets/<path>" (an entry of the zip package).
// Fills the transfer's result; false when `url` is not a local address.
bool ReadLocalAddress(Transfer& transfer);

}  // namespace engine::net
