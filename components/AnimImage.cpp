/*
 * Swaps an image's sprite on a real-time interval: FirstFrame finds the image and starts the
 * clock, then Frame steps m_Index, which holds the next sprite to show.
 */
#include "components/AnimImage.h"

#include "components/FrameStep.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

void AnimImage::FirstFrame() {
  if (!m_ImageCom) m_ImageCom = Owner().Get<engine::Image>();
  if (!m_ImageCom) return;
  m_Index = 0;
  if (!m_Images.empty()) Show(0);
  m_PreTime = engine::Time::RealSecondsSinceStart();
}

void AnimImage::Frame() {
  if (!m_ImageCom || m_Images.empty() || !framestep::Due(m_PreTime, m_time)) return;
  // With three sprites, three due changes show 0, 1 and 2, and the fourth ends here.
  if (static_cast<std::size_t>(m_Index) >= m_Images.size() && !m_isLoop) {
    engine::SceneObject::Destroy(Owner());
    return;
  }
  const int index = framestep::Wrapped(m_Index, m_Images.size());
  Show(index);
  m_Index = index + 1;
  m_PreTime = engine::Time::RealSecondsSinceStart();
}

void AnimImage::Show(int index) { m_ImageCom->sprite = m_Images[static_cast<std::size_t>(index)].name; }
