// Launcher::ActionEvent: turns an action clip's timed events into named
// messages. Each of its six entries, reached only by name from animation
// events, writes a marker line to the log and then sends its message to
// every component of its own object (no receiver: the engine's error).
#pragma once

#include "platform/engine/Component.h"

namespace Launcher {

class ActionEvent : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override;

 private:
  void OnStart();
  void OnStep1();
  void OnStep2();
  void OnStep3();
  void OnStep4();
  void OnComplete();
};

// Registers "Launcher.ActionEvent".
void RegisterActionEvent();

}  // namespace Launcher
