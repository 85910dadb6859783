// The one shape of the platform's own error and warning texts:
// "TAG: [subject] what", where TAG names the layer that speaks (ENGINE, KIT,
// BUTTON, ...), subject is what the message is about (an object's path from
// SceneObject::Describe, a file, a name) and what says what happened.
// Texts that the launcher and the bridge are given stay as given.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// "tag: [subject] what".
inline std::string ErrorText(std::string_view tag, std::string_view subject, std::string_view what) {
  std::string text;
  text.reserve(tag.size() + subject.size() + what.size() + 5);
  text.append(tag).append(": [").append(subject).append("] ").append(what);
  return text;
}

}  // namespace engine
