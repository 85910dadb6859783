// A place in a template being read ("template \"Panel\".children[0] \"Ok\""
// ".components[1].text"), for messages. Each place holds its own part and
// the place it is in; the whole text is made only when a message needs it,
// so reading a deep template copies no growing path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct TemplatePlace {
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

  TemplatePlace(const TemplatePlace* up_, std::string_view head_, std::size_t index_ = kNoIndex,
                std::string_view name_ = {}, bool quoted_ = false)
      : up(up_), head(head_), index(index_), name(name_), quoted(quoted_) {}

  const TemplatePlace* up = nullptr;  // the place this one is in; nullptr for the first
  std::string_view head;              // ".children", ".components", ".", "" or "template"
  std::size_t index = kNoIndex;       // "[index]" after the head, when set
  std::string_view name;              // after the index: a field's name, or an object's
  bool quoted = false;                // the name in quotes after a space (an object's)

  std::string Text() const {
    std::string text = up ? up->Text() : std::string();
    text += head;
    if (index != kNoIndex) text += "[" + std::to_string(index) + "]";
    if (quoted) {
      text += " \"";
      text += name;
      text += '"';
    } else {
      text += name;
    }
    return text;
  }
  // The text of this place followed by `suffix` (".type", ".active").
  std::string Text(std::string_view suffix) const { return Text() + std::string(suffix); }
};

}  // namespace engine
