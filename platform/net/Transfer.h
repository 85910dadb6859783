// Transfer: the state of one fetch, shared by the request object that the
// caller holds and the network service that performs it. The service
// completes transfers in the engine's "network" pass, on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::net {

struct Transfer {
  std::string url;
  int timeoutSeconds = 0;  // 0: none
  bool done = false;
  bool networkError = false;  // no reply: unreachable, refused, cut, timed out, missing file
  bool httpError = false;     // a reply with a status of 400 or more
  std::string error;          // what went wrong, for a person; "" on success
  long responseCode = 0;
  float progress = 0;         // 0 to 1
  std::vector<std::uint8_t> body;
  bool abandoned = false;     // the caller let go; the service drops it
};

// Starts `transfer` on the current engine's network service.
void Start(const std::shared_ptr<Transfer>& transfer);

// Reads a local address at once: "file:///<path>" or
// "jar:file://<package>!/assets/<path>" (an entry of the zip package).
// Fills the transfer's result; false when `url` is not a local address.
bool ReadLocalAddress(Transfer& transfer);

}  // namespace engine::net
