// The text background's size.
#include "components/TextAdapter.h"

#include "platform/engine/SceneObject.h"

void TextAdapter::FirstFrame() {
  const engine::Transform* parent = Owner().GetTransform().Parent();
  engine::Text* text = Owner().Get<engine::Text>();
  // Leaving here keeps the references unset, so UpdateBg does nothing.
  if (!parent || !text) return;
  engine::SceneObject* bg = parent->Find("bg");
  m_BgTrans = bg ? bg->Get<engine::RectLayout>() : nullptr;
  m_MyRect = Owner().Get<engine::RectLayout>();
  m_MaxWidth = m_MyRect ? m_MyRect->Size().x : 0;
  m_TextComp = text;
  text->RegisterDirtyCallback(engine::Graphic::Mark::Material, *this, [this] { UpdateBg(); });
  UpdateBg();
}

void TextAdapter::AfterFrame() {
  // The counter is 0 and 1 on the two passes that resize.
  if (m_Counter++ < 2) UpdateBg();
}

void TextAdapter::UpdateBg() {
  engine::RectLayout* bg = m_BgTrans.Get();
  engine::RectLayout* own = m_MyRect.Get();
  if (!bg || !own) return;
  const engine::Vector2 size = own->Size();
  float w = size.x, h = size.y;
  const engine::Transform* parent = Owner().GetTransform().Parent();
  const engine::Transform* grandparent = parent ? parent->Parent() : nullptr;
  // Only the grandparent's name decides. The minimum applies after the margin: a 300 by 100 text
  // gives 480 by 240, and the height is then raised to 280.
  if (grandparent && grandparent->Owner().Name() == "showTalk") {
    h = h + 140;
    w = w + 180;
    if (h < 280) h = 280;
  }
  bg->sizeDelta = {w, h};
}
