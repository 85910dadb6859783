/*
 * Steps through a list of cursor textures by real time and puts the current one on screen by one
 * of two routes. In hardware mode Frame both advances and sets the cursor; in GUI mode Frame just
 * resets the hardware cursor, and DrawGui advances and paints. Both routes share m_Index, one past
 * the shown frame, and m_PreTime, the time of the last change.
 */
#include "components/AnimCursor.h"

#include "components/FrameStep.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/render/Texture.h"

engine::GuiRect AnimCursor::PointerRect(float pointerX, float pointerY, int screenHeight, int width, int height) {
  // On a screen 1080 high, a pointer at y 1000 gives GUI y 80.
  return {pointerX, static_cast<float>(screenHeight) - pointerY, static_cast<float>(width),
          static_cast<float>(height)};
}

void AnimCursor::FirstFrame() {
  m_Index = 0;
  if (m_time <= 0 && !m_Cursors.empty()) {
    m_Index = 1;
    engine::Cursor::SetCursor(m_Cursors.front(), {0, 0}, m_CursorMode);
  }
}

// Takes the next frame's index and records the change; returns the index shown.
int AnimCursor::Advance() {
  const int index = framestep::Wrapped(m_Index, m_Cursors.size());
  m_Index = index + 1;
  m_PreTime = engine::Time::RealSecondsSinceStart();
  return index;
}

void AnimCursor::Frame() {
  if (m_time <= 0) return;
  if (IsGuiCursor) {
    engine::Cursor::SetCursor({}, {0, 0}, engine::CursorMode::Auto);
    return;
  }
  if (m_Cursors.empty() || !framestep::Due(m_PreTime, m_time)) return;
  engine::Cursor::SetCursor(m_Cursors[static_cast<std::size_t>(Advance())], {0, 0}, m_CursorMode);
}

void AnimCursor::DrawGui() {
  if (!IsGuiCursor || m_time <= 0 || m_Cursors.empty()) return;
  if (framestep::Due(m_PreTime, m_time)) Advance();
  // Before the first Advance this is -1, so nothing is drawn; the upper bound covers a list
  // shortened since.
  const int current = m_Index - 1;
  if (current < 0 || static_cast<std::size_t>(current) >= m_Cursors.size()) return;
  const engine::TextureName& texture = m_Cursors[static_cast<std::size_t>(current)];
  const auto size = engine::SizeOf(texture);
  if (!size) return;
  const engine::PointerPosition pointer = engine::Input::Pointer();
  engine::Gui::DrawTexture(
      PointerRect(pointer.x, pointer.y, engine::Application::ScreenHeight(), size->width, size->height), texture.name);
}
