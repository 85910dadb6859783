// Image text: the character table and the clones of the template.
#include "components/ImageText.h"

#include "platform/assets/Template.h"
#include "platform/engine/SceneObject.h"

namespace GamePlugin {
namespace {

// The first code point of UTF-8 `text` as its own string ("" for "").
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte's high bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
  // continuation byte counts as one, so a scan still moves on.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  return text.substr(0, length);
}

}  // namespace

void ImageText::SetText(std::string t) {
  text = std::move(t);
  // Before the first frame, or with no usable entry, the text is just stored.
  if (imageTextMap && !imageTextMap->empty()) UpdateText();
}

void ImageText::FirstFrame() {
  if (engine::Image* node = tempTextNode.Get()) node->Owner().Activate(false);
  imageTextMap.emplace();
  for (const ImageData& entry : imageDatas) {
    if (entry.sprite.name.empty()) continue;
    // A later entry with the same key replaces the earlier one.
    const std::string key = entry.text.empty() ? FirstCharacter(entry.sprite.name) : entry.text;
    (*imageTextMap)[key] = entry;
  }
  UpdateText();
}

void ImageText::UpdateText() {
  engine::Image* node = tempTextNode.Get();
  engine::Transform& own = Owner().GetTransform();
  for (std::size_t i = 0; i < own.CountChildren(); ++i) {
    engine::SceneObject& child = own.Child(i).Owner();
    // The template must survive this sweep, as the clones below are made from it.
    if ((!node || &child != &node->Owner()) && !child.IsDestroyed()) engine::SceneObject::Destroy(child);
  }
  // Checked after the sweep, so old images go even when there is no template.
  if (!node || !imageTextMap) return;
  for (std::size_t i = 0; i < text.size();) {
    const std::string key = FirstCharacter(text.substr(i));
    i += key.size();
    auto found = imageTextMap->find(key);
    if (found == imageTextMap->end()) continue;
    engine::SceneObject& clone = engine::Clone(node->Owner(), &Owner());
    if (auto* image = clone.Get<engine::Image>()) image->sprite = found->second.sprite.name;
    clone.SetName(key);
    // FirstFrame hid the template, so its copy is switched on explicitly.
    clone.Activate(true);
  }
}

}  // namespace GamePlugin
