// TextAdapter: sizes the sibling "bg" to this text's rectangle, with
// margins and a minimum height inside a "showTalk" panel. It resizes at
// its first frame, at its first two after-frame passes, and whenever the
// text reports a dirty material.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

class TextAdapter : public engine::Behaviour {
 public:
  float m_MaxWidth = 0;  // the width at the first frame

 protected:
  void FirstFrame() override;
  void AfterFrame() override;

 private:
  void UpdateBg();

  engine::Ref<engine::RectLayout> m_BgTrans;
  engine::Ref<engine::RectLayout> m_MyRect;
  engine::Ref<engine::Text> m_TextComp;
  int m_Counter = 0;
};
