// DownloadObject: the engine's legacy download object. It starts fetching
// its address when made (no time-out) and reports a progress from 0 to 1,
// the bytes received so far, a done flag, an error text ("" on success) and
// the body: in memory, or written into a file as it arrives, with the MD5
// of exactly what was written. A reply announcing more than 2^31 - 1 bytes
// fails before its body is taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

namespace net {
struct Transfer;
}

class DownloadObject : public AsyncOperation {
 public:
  struct Options {
    // The size the caller expects (a manifest's entry): memory is reserved
    // ahead for the body up to this many bytes at most, then grows as bytes
    // arrive. 0: nothing ahead.
    std::int64_t expectedSize = 0;
    // A file descriptor, open for reading and writing, that receives the
    // body instead of memory (it is read back for the MD5); taken over, and
    // closed when the download ends. -1: none.
    int bodyFile = -1;
    std::string bodyFileName;  // names the file in error texts
    // http and https only: any other address fails without being read (for
    // addresses that come from a server).
    bool networkOnly = false;
  };

  explicit DownloadObject(std::string url);
  DownloadObject(std::string url, Options options);
  ~DownloadObject() override;
  DownloadObject(const DownloadObject&) = delete;
  DownloadObject& operator=(const DownloadObject&) = delete;

  bool IsDone() const override;
  float Progress() const;
  // Body bytes received so far, also while no length is known.
  std::int64_t BytesReceived() const;
  const std::string& Error() const;
  // The body file did not take the body (Error() says why).
  bool WriteFailed() const;
  // The body; empty when it went to the body file.
  const std::vector<std::uint8_t>& Bytes() const;
  // The MD5 of the body written to the body file, once done without an error.
  const std::string& BodyMd5() const;
  std::string Text() const;
  const std::string& Url() const;

 private:
  std::shared_ptr<net::Transfer> transfer_;
};

}  // namespace engine
