#include "platform/net/NetService.h"

#include <algorithm>

namespace engine::net {

NetService::NetService(Engine& engine)
    : engine_(engine), passId_(engine.JoinPass("network", [this] { Poll(); })) {}

NetService::~NetService() { engine_.LeavePass(passId_); }

void NetService::Start(std::shared_ptr<Transfer> transfer) { active_.push_back(std::move(transfer)); }

void Start(const std::shared_ptr<Transfer>& transfer) { Engine::Current().Service<NetService>().Start(transfer); }

void NetService::Perform(Transfer& transfer) {
  if (ReadLocalAddress(transfer)) return;
  transfer.networkError = true;
  transfer.error = "NET: [" + transfer.url + "] network addresses are not supported in this build";
}

void NetService::Poll() {
  std::vector<std::shared_ptr<Transfer>> now;
  now.swap(active_);
  for (const auto& transfer : now) {
    if (transfer->abandoned || transfer->done) continue;
    Perform(*transfer);
    transfer->done = true;
  }
}

}  // namespace engine::net
