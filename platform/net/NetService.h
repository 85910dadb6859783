// NetService: the run's network service. It joins the engine's "network"
// pass and completes started transfers there: local addresses on the pass
// after they were started, so that requests are asynchronous as the
// caller expects.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/Transfer.h"

namespace engine::net {

class NetService : public EngineService {
 public:
  explicit NetService(Engine& engine);
  ~NetService() override;

  void Start(std::shared_ptr<Transfer> transfer);
  std::size_t ActiveCount() const { return active_.size(); }

 private:
  void Poll();
  void Perform(Transfer& transfer);

  Engine& engine_;
  int passId_;
  std::vector<std::shared_ptr<Transfer>> active_;
};

}  // namespace engine::net
