/*
 * Sorts transfers by address: http and https ones go to libcurl at once, all others queue until
 * the next network pass. That pass answers each queued transfer in full, then moves the libcurl
 * transfers forward without blocking.
 */
#include "platform/engine/ErrorText.h"
#include "platform/net/NetService.h"

namespace engine::net {
namespace {

bool IsNetworkAddress(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

NetService::NetService(Engine& engine) : PassService(engine, FramePass::Network) {}

void NetService::Start(std::shared_ptr<Transfer> transfer) {
  if (IsNetworkAddress(transfer->url)) {
    curl_.Add(std::move(transfer));
  } else {
    local_.push_back(std::move(transfer));
  }
}

void Start(const std::shared_ptr<Transfer>& transfer) { Engine::Current().Service<NetService>().Start(transfer); }

void NetService::RunPass() {
  std::vector<std::shared_ptr<Transfer>> now;
  // Empties the queue before the walk, so a transfer started meanwhile would wait for the next
  // pass instead of changing the list being walked.
  now.swap(local_);
  for (const auto& transfer : now) {
    if (transfer->abandoned || transfer->done) continue;
    if (transfer->networkOnly) {  // never a local file for an address that came from a server
      transfer->networkError = true;
      transfer->error = ErrorText("NET", transfer->url, "not an http or https address");
    } else if (!ReadLocalAddress(*transfer)) {
      transfer->networkError = true;
      transfer->error = ErrorText("NET", transfer->url, "unsupported address");
    }
    transfer->done = true;
  }
  curl_.Perform();
}

// Does not wait while local transfers are queued: the next pass can finish them without any
// network activity.
void NetService::Wait(int milliseconds) {
  if (!local_.empty()) return;
  curl_.Wait(milliseconds);
}

}  // namespace engine::net
