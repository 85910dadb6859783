// DownloadObject: the engine's legacy download object. It starts fetching
// its address when made (no time-out) and reports a progress from 0 to 1,
// a done flag, an error text ("" on success) and the body.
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
  explicit DownloadObject(std::string url);
  ~DownloadObject() override;
  DownloadObject(const DownloadObject&) = delete;
  DownloadObject& operator=(const DownloadObject&) = delete;

  bool IsDone() const override;
  float Progress() const;
  const std::string& Error() const;
  const std::vector<std::uint8_t>& Bytes() const;
  std::string Text() const;
  const std::string& Url() const;

 private:
  std::shared_ptr<net::Transfer> transfer_;
};

}  // namespace engine
