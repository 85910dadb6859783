// Engine-internal: the libcurl side of the network service — one multi
// handle per run, polled once per frame, with connections kept alive and
// reused between requests. HTTPS verifies the server against the system's
// certificate store (or the extra authority file of SetTrustedAuthorities).
// No exception leaves a libcurl callback: a callback that fails stops its
// transfer, which then ends as a failed download.
#pragma once

#include <map>
#include <memory>
#include <vector>
#include <string>

#include "platform/net/Transfer.h"

namespace engine::net {

// Sets up libcurl once per process (thread-safe).
void InitCurl();

// Adds a certificate authority file that HTTPS trusts besides the system's
// store (tests use a loopback server with a test certificate); "" clears it.
void SetTrustedAuthorities(std::string caFile);
const std::string& TrustedAuthorities();

// Redirects followed at most, to http and https addresses only.
inline constexpr long kMaxRedirects = 8;

// The options every transfer shares, on a libcurl easy handle: http and
// https only (redirects too, at most kMaxRedirects), no signals, errors into
// `errors` (CURL_ERROR_SIZE bytes), replies announcing more than
// kMaxBodyBytes refused, the receive buffer, the trusted authorities.
void SetSharedOptions(void* easy, char* errors);
// Why a transfer that libcurl ended with `code` failed: its error buffer, or
// for a reply announcing too long a body, a sentence that says so.
std::string FailureText(int code, const char* errors);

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
  // Takes a handle off the multi; a few are kept for the next transfers,
  // which so skip a handle's set-up (a patch fetches one file after another).
  void Release(void* easy);

  void* multi_;
  std::map<void*, std::unique_ptr<Running>> running_;
  std::vector<void*> idle_;  // reset before reuse
};

}  // namespace engine::net
