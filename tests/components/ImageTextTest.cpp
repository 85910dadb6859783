// Image text's character table and clones, and the text background's sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ImageText.h"
#include "components/TextAdapter.h"
#include "platform/engine/AssetTable.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;

// Lists the visible children in sibling order as "name=sprite". Destroyed clones can still be
// among the children and the hidden template always is, so both are filtered out. A child that
// passes must have an Image, as the result of Get is used unchecked.
std::vector<std::string> Shown(const SceneObject& row) {
  std::vector<std::string> names;
  const engine::Transform& t = row.GetTransform();
  for (std::size_t i = 0; i < t.CountChildren(); ++i) {
    const SceneObject& child = t.Child(i).Owner();
    if (!child.IsDestroyed() && child.IsSelfActive()) {
      names.push_back(child.Name() + "=" + child.Get<engine::Image>()->sprite);
    }
  }
  return names;
}

// The members below are initialised in their declared order before the constructor body runs:
// first the scene, then the object in it, then the component. The body can therefore use all
// three, and reordering them would create the object without a scene.
struct Row {
  Row() {
    for (const char* sprite : {"one", "two", "7_gold", "x_old", "x_new", "euro"}) engine::AssetTable::Add({sprite, engine::AssetType::Sprite, 0, 0, ""});
    SceneObject& node = SceneObject::Create("Template", &object);
    node.Add<engine::Image>();
    text.tempTextNode = node.Get<engine::Image>();
    // Each entry covers one rule: plain characters, an empty text that takes its key from the
    // sprite name, a repeated key, a text of two characters, an entry without a sprite, one with
    // neither, and a character of several bytes.
    text.imageDatas = {{"1", {"one"}}, {"2", {"two"}}, {"", {"7_gold"}}, {"x", {"x_old"}},
                       {"x", {"x_new"}}, {"12", {"one"}}, {"3", {}}, {"", {}},
                       {"\u20ac", {"euro"}}};
  }
  ~Row() { engine::AssetTable::Clear(); }
  testing_support::TestScene scene;
  SceneObject& object = SceneObject::Create("Row");
  GamePlugin::ImageText& text = object.Add<GamePlugin::ImageText>();
};

TEST(ImageTextTest, CharactersWithAnEntryShowInOrderAndOthersLeaveNoGap) {
  Row r;
  r.text.SetText("1?2");  // before the first frame: only stored
  EXPECT_FALSE(r.text.imageTextMap.has_value());
  r.scene.Step();
  // The "?" has no entry, so it produces no child at all and the 2 follows the 1 directly.
  EXPECT_EQ(Shown(r.object), (std::vector<std::string>{"1=one", "2=two"}));
  EXPECT_FALSE(r.text.tempTextNode->Owner().IsSelfActive()) << "the template is hidden";
  // The table exists only from the first frame on. This reference is used again further down, so
  // it also relies on later texts not replacing the table.
  const auto& map = *r.text.imageTextMap;
  EXPECT_EQ(map.at("7").sprite.name, "7_gold") << "an empty text takes the sprite name's first character";
  EXPECT_EQ(map.at("x").sprite.name, "x_new") << "the later entry wins";
  EXPECT_EQ(map.count("3"), 0u) << "an entry without a sprite is ignored";
  r.text.SetText("1x2");
  r.scene.Step();
  EXPECT_EQ(Shown(r.object), (std::vector<std::string>{"1=one", "x=x_new", "2=two"}));
  r.text.SetText("2\u20ac1");  // a character is a code point, not a byte
  r.scene.Step();
  EXPECT_EQ(Shown(r.object), (std::vector<std::string>{"2=two", "\u20ac=euro", "1=one"}));
  EXPECT_EQ(map.count(""), 0u) << "an empty text with a nameless sprite is skipped";
  r.text.SetText("12");  // the two-character entry "12" never matches
  // The images made for "12" must be gone from the result in this same frame, and a repeated
  // character gets one image for each time it occurs.
  r.text.SetText("77");  // twice in a frame: only the last text's images stay
  r.scene.Step();
  EXPECT_EQ(Shown(r.object), (std::vector<std::string>{"7=7_gold", "7=7_gold"}));
  // Clearing the old images must spare the template, since it is a child of the same row and later
  // texts are cloned from it.
  EXPECT_EQ(r.object.GetTransform().Find("Template"), &r.text.tempTextNode->Owner());
}

// The text's size is set before the adapter is added, so its first pass already finds the final
// value.
struct Bubble {
  // A text of `size` under a parent under a grandparent named `panel`, with a sibling "bg".
  Bubble(const char* panel, engine::Vector2 size) {
    SceneObject& top = SceneObject::Create(panel);
    SceneObject& parent = SceneObject::Create("Talk", &top);
    bg = &SceneObject::Create("bg", &parent).Add<engine::RectLayout>();
    SceneObject& label = SceneObject::Create("Label", &parent);
    rect = &label.Add<engine::RectLayout>();
    rect->sizeDelta = size;
    text = &label.Add<engine::Text>();
    label.Add<TextAdapter>();
  }
  testing_support::TestScene scene;
  engine::RectLayout* bg = nullptr;
  engine::RectLayout* rect = nullptr;
  engine::Text* text = nullptr;
};

// In a talk panel the margins are 180 in width and 140 in height: 300 by 200 becomes 480 by 340.
// For 100 by 50 the height would be 190 and is raised to 280, while the width reaches 280 through
// its margin alone. Under another panel name the size is copied as it is.
TEST(TextAdapterTest, TheBackgroundTakesTheTextSizeWithMarginsAndAMinimumInATalkPanel) {
  const struct {
    const char* panel;
    engine::Vector2 size, bg;
  } cases[] = {
      {"showTalk", {100, 50}, {280, 280}},
      {"showTalk", {300, 200}, {480, 340}},
      {"Panel", {100, 50}, {100, 50}},
  };
  for (const auto& c : cases) {
    Bubble b(c.panel, c.size);
    b.scene.Step();
    EXPECT_FLOAT_EQ(b.bg->sizeDelta.x, c.bg.x) << c.panel << " " << c.size.x;
    EXPECT_FLOAT_EQ(b.bg->sizeDelta.y, c.bg.y) << c.panel << " " << c.size.x;
  }
}

TEST(TextAdapterTest, ItResizesOnTheFirstPassesAndThenOnlyOnADirtyMaterial) {
  Bubble b("Panel", {100, 50});
  const float sizes[] = {110, 120, 130, 140};
  std::vector<float> seen;
  for (float w : sizes) {
    b.scene.Step();  // frames 1 to 4: first frame + after-frame, after-frame, then nothing
    seen.push_back(b.bg->sizeDelta.x);
    // The new width is written after the frame has been sampled, so each frame works with the
    // value from the round before: 100, 110, 120, 130.
    b.rect->sizeDelta.x = w;
  }
  // Frame 2 still picks up 110; the widths 120 and 130 are ignored because nothing marks the text
  // as changed.
  EXPECT_EQ(seen, (std::vector<float>{100, 110, 110, 110}));
  b.text->SetFontSize(30);  // marks the material
  // No frame is run in between, so the resize happens inside the SetFontSize call and takes the
  // 140 left by the loop.
  EXPECT_FLOAT_EQ(b.bg->sizeDelta.x, 140);
  b.rect->sizeDelta.x = 150;
  b.text->SetText("changed");  // the vertices only
  EXPECT_FLOAT_EQ(b.bg->sizeDelta.x, 140);
}

}  // namespace
