// Gui: the immediate-mode GUI that behaviours draw in their DrawGui hook.
// Each call adds an item to this frame's draw list, which the player shows
// in its terminal view and the test driver reads. GUI rectangles are pixels
// from the top left of the screen, y running down; the pointer
// (engine::Input) is in screen pixels from the bottom left, y running up.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct GuiRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct GuiItem {
  enum class Kind { Button, Texture };
  Kind kind = Kind::Button;
  GuiRect rect;
  std::string text;  // a button's label, a texture's name
};

class Gui {
 public:
  // Draws a button; true in the frame where the left pointer button is
  // released inside it after being pressed inside it.
  static bool Button(const GuiRect& rect, const std::string& label);
  // Draws the named texture stretched over the rectangle.
  static void DrawTexture(const GuiRect& rect, const std::string& texture);
  // This frame's items in drawing order (empty before anything was drawn in it).
  static std::vector<GuiItem> DrawList();
  // The pointer in GUI coordinates.
  static void PointerInGui(float& x, float& y);
};

}  // namespace engine
