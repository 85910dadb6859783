// ParticleAnimSync: at creation holds back every particle system (emission
// off) and legacy animation (stopped, no automatic play) on its object and
// below (inactive objects skipped); StartSync, or the Q key going down,
// starts them all in the same frame.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Animation;
class ParticleSystem;
}  // namespace engine

class ParticleAnimSync : public engine::Behaviour {
 public:
  void StartSync();
  const engine::ReceiverTable& Receivers() const override;

 protected:
  void Created() override;
  void Frame() override;

 private:
  std::vector<engine::Ref<engine::ParticleSystem>> psList;
  std::vector<engine::Ref<engine::Animation>> animList;
};

// ParticleScaler: three values for the game code; no behaviour.
class ParticleScaler : public engine::Behaviour {
 public:
  float particleScale = 1;
  bool alsoScaleObject = true;
  float PrevScale() const { return prevScale; }

 private:
  float prevScale = 0;
};
