// The GUI draw list: begun anew at the first item of each frame, which also
// notes where a press of the left pointer button began.
#include "platform/ui/Gui.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

struct GuiState {
  std::uint64_t frame = 0;
  bool begun = false;
  std::vector<GuiItem> items;
  bool pressInside = false;  // a press is held
  float pressX = 0;
  float pressY = 0;
};

GuiState& State() {
  static GuiState state;
  return state;
}

// Begins the frame's list at its first item and follows the press.
GuiState& Frame() {
  GuiState& s = State();
  if (!s.begun || s.frame != Time::FrameNumber()) {
    s.begun = true;
    s.frame = Time::FrameNumber();
    s.items.clear();
    if (Input::WentDown(PointerButton::Left)) {
      s.pressInside = true;
      Gui::PointerInGui(s.pressX, s.pressY);
    } else if (!Input::IsHeld(PointerButton::Left) && !Input::WentUp(PointerButton::Left)) {
      s.pressInside = false;
    }
  }
  return s;
}

}  // namespace

void Gui::PointerInGui(float& x, float& y) {
  const PointerPosition p = Input::Pointer();
  x = p.x;
  y = static_cast<float>(Application::ScreenHeight()) - p.y;
}

bool Gui::Button(const GuiRect& rect, const std::string& label) {
  GuiState& s = Frame();
  s.items.push_back({GuiItem::Kind::Button, rect, label});
  if (!s.pressInside || !Input::WentUp(PointerButton::Left)) return false;
  float x = 0;
  float y = 0;
  PointerInGui(x, y);
  return rect.Contains(s.pressX, s.pressY) && rect.Contains(x, y);
}

void Gui::DrawTexture(const GuiRect& rect, const std::string& texture) {
  Frame().items.push_back({GuiItem::Kind::Texture, rect, texture});
}

std::vector<GuiItem> Gui::DrawList() {
  const GuiState& s = State();
  return s.begun && s.frame == Time::FrameNumber() ? s.items : std::vector<GuiItem>{};
}

}  // namespace engine
