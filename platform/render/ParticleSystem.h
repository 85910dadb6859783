// ParticleSystem: the state of an emitter, with no simulation — whether it
// plays, whether its emission is switched on, and how many particles it has
// emitted. While it plays with emission on, it emits `rate` particles per
// second of game time. It plays from its creation when `playOnAwake`.
#pragma once

#include "platform/engine/Component.h"

namespace engine {

class ParticleSystem : public Behaviour {
 public:
  bool playOnAwake = true;
  bool emission = true;  // the emission switch
  float rate = 10;       // particles per second while playing and emitting

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  int Emitted() const { return emitted_; }

 protected:
  void Created() override { playing_ = playOnAwake; }
  void Frame() override;

 private:
  bool playing_ = false;
  float pending_ = 0;  // part of a particle carried to the next frame
  int emitted_ = 0;
};

}  // namespace engine
