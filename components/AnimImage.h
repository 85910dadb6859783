// AnimImage: plays `m_Images` on a canvas image, one sprite per `m_time`
// seconds of real time; looping, or destroying its object one interval
// after the last sprite. Frame 0 shows at the first frame and again at the
// first change.
#pragma once

#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Image;
}

class AnimImage : public engine::Behaviour {
 public:
  std::vector<engine::SpriteName> m_Images;
  float m_time = 0.15f;
  bool m_isLoop = true;
  engine::Ref<engine::Image> m_ImageCom;

 protected:
  void FirstFrame() override;
  void Frame() override;

 private:
  void Show(int index);
  int m_Index = 0;
  float m_PreTime = 0;
};
