// UpdateComponent: calls m_Hander with its object's transform at most once
// per m_FrameTime seconds of play time while m_IsActived is set (every frame
// for a period of 0). The period does not accumulate: after a long frame
// the next call is one period after that frame.
#pragma once

#include "components/Callbacks.h"
#include "platform/engine/Component.h"

namespace GamePlugin {

class UpdateComponent : public engine::Behaviour {
 public:
  ComponentUpdateFun m_Hander;  // spelled as given
  bool m_IsActived = false;     // spelled as given
  float m_FrameTime = 0;        // seconds

  // Installs `fun` and the switch; leaves the timer alone.
  void SetUpdateFun(const ComponentUpdateFun& fun, bool active);
  float Timer() const { return m_Timer; }

 protected:
  void Frame() override;

 private:
  float m_Timer = 0;  // play time of the last call
};

}  // namespace GamePlugin
