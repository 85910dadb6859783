// Engine-internal: the libcurl side of the network service — one multi
// handle per run, polled once per frame, with connections kept alive and
// reused between requests. HTTPS verifies the server against the system's
// certificate store (or the extra authority file of SetTrustedAuthorities).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/net/Transfer.h"

namespace engine::net {

// Sets up libcurl once per process (thread-safe).
void InitCurl();

// Adds a certificate authority file that HTTPS trusts besides the system's
// store (tests use a loopback server with a test certificate); "" clears it.
void SetTrustedAuthorities(std::string caFile);
const std::string& TrustedAuthorities();

class CurlMulti {
 public:
  CurlMulti();
  ~CurlMulti();
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;

  void Add(std::shared_ptr<Transfer> transfer);
  // Moves transfers forward without blocking; completes those that ended.
  void Perform();
  // Waits up to `milliseconds` for network activity (the player when idle).
  void Wait(int milliseconds);
  std::size_t Count() const { return running_.size(); }

 private:
  struct Running;
  void Complete(void* easy, int result);
  void DropAbandoned();

  void* multi_;
  std::map<void*, std::unique_ptr<Running>> running_;
};

}  // namespace engine::net
