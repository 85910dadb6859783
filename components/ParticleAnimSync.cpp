/*
 * Collects the effects below its object once, at creation, and later releases them together.
 * Created fills two lists of references and StartSync walks them, so effects added afterwards are
 * not included. StartSync is also registered by name in the receiver table.
 */
#include "components/ParticleAnimSync.h"

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "platform/render/ParticleSystem.h"

const engine::ReceiverTable& ParticleAnimSync::Receivers() const {
  static const auto table = engine::ReceiverTable().Receive("StartSync", &ParticleAnimSync::StartSync);
  return table;
}

void ParticleAnimSync::Created() {
  for (engine::ParticleSystem* ps : Owner().GetAllBelow<engine::ParticleSystem>()) {
    ps->emission = false;
    psList.emplace_back(ps);
  }
  for (engine::Animation* anim : Owner().GetAllBelow<engine::Animation>()) {
    anim->Stop();
    anim->playAutomatically = false;
    animList.emplace_back(anim);
  }
}

void ParticleAnimSync::StartSync() {
  for (const auto& ref : psList) {
    // A system that no longer exists gives null and is passed over.
    if (engine::ParticleSystem* ps = ref.Get()) {
      ps->emission = true;
      ps->Play();
    }
  }
  for (const auto& ref : animList) {
    if (engine::Animation* anim = ref.Get()) anim->Play();
  }
}

void ParticleAnimSync::Frame() {
  if (engine::Input::WentDown(engine::Key::Q)) StartSync();
}
