// WebRequest: an asynchronous GET of an address — "file:///", a packaged
// asset ("jar:file://<package>!/assets/<path>") or, with the network layer,
// http(s). Send() starts it; a routine waits with `co_await request.Send()`.
// Dropping the request abandons the transfer.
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

class WebRequest : public AsyncOperation {
 public:
  explicit WebRequest(std::string url);
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  void SetTimeoutSeconds(int seconds);  // 0: none
  // Fetches http and https addresses only: any other address fails as a
  // network error without being read. For addresses that come from a server.
  void SetNetworkOnly();
  // Starts the request (once); returns it so a routine can wait on it.
  WebRequest& Send();

  bool IsDone() const override;
  bool NetworkFailed() const;  // no reply
  bool HttpFailed() const;     // a reply with a status of 400 or more
  const std::string& Error() const;  // "" when it succeeded
  long Status() const;
  float Progress() const;  // 0 to 1
  const std::vector<std::uint8_t>& Bytes() const;
  std::string Text() const;
  const std::string& Url() const;

 private:
  std::shared_ptr<net::Transfer> transfer_;
  bool sent_ = false;
};

}  // namespace engine
