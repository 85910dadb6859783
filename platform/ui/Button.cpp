// Button presses: persistent listeners resolved from the template's root at
// each press, then the run-time listeners.
#include "platform/ui/Button.h"

#include <string_view>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// Splits at the last colon, so a path may hold colons itself: "a:b:Go" gives path "a:b" and method
// "Go". ":Go" gives an empty path, which RunSavedListener takes as the root; "Panel:" has no
// method and throws.
Button::SavedListener ParseEntry(std::string_view entry) {
  const std::size_t colon = entry.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == entry.size()) {
    throw FormatError("field \"listeners\": \"path:Method\" expected, got \"" + std::string(entry) + "\"");
  }
  return {std::string(entry.substr(0, colon)), std::string(entry.substr(colon + 1))};
}

std::vector<Button::SavedListener> ParseListeners(std::string_view text) {
  std::vector<Button::SavedListener> parsed;
  while (!text.empty()) {
    const std::size_t semicolon = text.find(';');
    // With no ";" left, `semicolon` is npos and substr takes the whole rest as the last entry.
    // "A:X;;B:Y;" gives two entries.
    const std::string_view entry = text.substr(0, semicolon);
    if (!entry.empty()) parsed.push_back(ParseEntry(entry));
    text = semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
  }
  return parsed;
}

}  // namespace

void Button::SetListeners(std::string text) {
  // Parsing comes first because it may throw: `saved_` and `listenersText_` then both keep their
  // old values and stay in step. The parsed entries own their strings, so moving `text` afterwards
  // is fine.
  saved_ = ParseListeners(text);
  listenersText_ = std::move(text);
}

int Button::AddHandler(std::function<void()> listener) { return onClick_.Add(std::move(listener)); }
void Button::RemoveHandler(int id) { onClick_.Remove(id); }
void Button::RemoveCodeHandlers() { onClick_.Clear(); }

bool Button::Click() {
  if (!IsInteractable() || !IsLive()) return false;
  // The loop walks this copy, so a listener that calls SetListeners can't invalidate it; the new
  // list counts from the next press.
  const std::vector<SavedListener> saved = saved_;  // a listener may replace them
  SceneObject& root = ListenerRoot();
  for (const SavedListener& listener : saved) RunSavedListener(listener, root);
  onClick_.Invoke();
  return true;
}

void Button::PointerClicked(const PointerEvent&) { Click(); }

void Button::TemplateBuilt(SceneObject& root) { root_ = &root; }

SceneObject& Button::ListenerRoot() const {
  SceneObject* root = root_.Get();
  return root ? *root : Owner();
}

void Button::RunSavedListener(const SavedListener& listener, SceneObject& root) const {
  SceneObject* target = listener.path.empty() ? &root : root.GetTransform().Find(listener.path);
  if (!target) {
    LogError(ErrorText("BUTTON", SceneObject::Describe(&Owner()),
                       "listener \"" + listener.path + ":" + listener.method + "\": no object \"" + listener.path +
                           "\" below " + SceneObject::Describe(&root)));
    // Only this listener is skipped; Click goes on with the remaining ones and still returns true.
    return;
  }
  target->SendMessage(listener.method);
}

}  // namespace engine
