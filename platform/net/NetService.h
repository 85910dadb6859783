// NetService: the run's network service. It holds the engine's Network
// pass and moves started transfers there: local addresses complete on the
// pass after they were started (so requests are asynchronous, as callers
// expect), network ones through libcurl as their data arrives.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/Curl.h"
#include "platform/net/Transfer.h"

namespace engine::net {

class NetService final : public PassService {
 public:
  explicit NetService(Engine& engine);

  void Start(std::shared_ptr<Transfer> transfer);
  std::size_t ActiveCount() const { return local_.size() + curl_.Count(); }
  // Waits up to `milliseconds` for network activity; returns at once when
  // nothing is in flight (the player calls it between frames when idle).
  void Wait(int milliseconds);

 private:
  void RunPass() override;  // polls the transfers

  std::vector<std::shared_ptr<Transfer>> local_;  // completed on the next poll
  CurlMulti curl_;
};

}  // namespace engine::net
