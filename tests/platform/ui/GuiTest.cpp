// The GUI draw list: this frame's items in order, none for a frame that drew
// nothing, and a button's press read from the pointer (y running down).
#include "platform/ui/Gui.h"

#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

class Drawer : public engine::Behaviour {
 public:
  bool draw = true;
  int presses = 0;

 protected:
  void DrawGui() override {
    if (!draw) return;
    engine::Gui::DrawTexture({0, 0, 100, 50}, "logo");
    presses += engine::Gui::Button({10, 60, 40, 20}, "Go");
  }
};

TEST(GuiTest, TheDrawListHoldsThisFramesItemsAndAButtonReadsThePointer) {
  testing_support::TestScene scene;  // a 1080 pixel high screen
  Drawer& drawer = engine::SceneObject::Create("Hud").Add<Drawer>();
  scene.Step();
  const std::vector<engine::GuiItem> items = engine::Gui::DrawList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, engine::GuiItem::Kind::Texture);
  EXPECT_EQ(items[0].text, "logo");
  EXPECT_EQ(items[1].text, "Go");

  engine::Input::QueuePointer({20, 1080 - 70});  // inside "Go"
  engine::Input::QueueTap(engine::PointerButton::Left);
  scene.Step(3);
  EXPECT_EQ(drawer.presses, 1);
  engine::Input::QueuePointer({20, 70});  // the same x, y counted from the top: outside
  engine::Input::QueueTap(engine::PointerButton::Left);
  scene.Step(3);
  EXPECT_EQ(drawer.presses, 1);

  drawer.draw = false;
  scene.Step();
  EXPECT_TRUE(engine::Gui::DrawList().empty());
}

}  // namespace
