/*
 * Turns game time into whole emitted particles.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/engine/Time.h"

namespace engine {

void ParticleSystem::Frame() {
  if (!playing_ || !emission || rate <= 0) return;
  pending_ += Time::FrameSeconds() * rate;
  // With 2.5 pending, 2 are counted and 0.5 carries over.
  const float whole = std::floor(pending_);
  emitted_ += static_cast<int>(whole);
  pending_ -= whole;
}

}  // namespace engine
