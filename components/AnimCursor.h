// AnimCursor: animates the cursor through `m_Cursors`, one texture per
// `m_time` seconds of real time, either as the hardware cursor or, with
// `IsGuiCursor`, drawn at the pointer in the GUI pass (the hardware cursor
// then stays the system's default). With `m_time` 0 or less it sets the
// hardware cursor to frame 0 once, whatever `IsGuiCursor` says.
#pragma once

#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Component.h"
#include "platform/render/Cursor.h"
#include "platform/ui/Gui.h"

class AnimCursor : public engine::Behaviour {
 public:
  std::vector<engine::TextureName> m_Cursors;
  float m_time = 0.1f;
  bool IsGuiCursor = false;
  engine::CursorMode m_CursorMode = engine::CursorMode::Auto;

  // The GUI rectangle of a texture drawn with its top-left corner at the
  // pointer: GUI y runs down from the top, the pointer's y up from the bottom.
  static engine::GuiRect PointerRect(float pointerX, float pointerY, int screenHeight, int width, int height);

 protected:
  void FirstFrame() override;
  void Frame() override;
  void DrawGui() override;

 private:
  int Advance();
  int m_Index = 0;
  float m_PreTime = 0;
};
