// The periodic callback, on play time in 32-bit floats.
#include "components/UpdateComponent.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace GamePlugin {

void UpdateComponent::SetUpdateFun(const ComponentUpdateFun& fun, bool active) {
  m_Hander = fun;
  m_IsActived = active;
}

void UpdateComponent::Frame() {
  if (!m_IsActived) return;
  const float now = engine::Time::GameSeconds();
  if (now - m_Timer < m_FrameTime) return;
  m_Timer = now;
  if (!m_Hander.Empty()) m_Hander.Invoke(Owner().GetTransform());
}

}  // namespace GamePlugin
