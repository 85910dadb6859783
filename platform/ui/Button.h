// Button: a UI control that runs its click listeners when pressed. It has
// two kinds of listeners: persistent ones, saved in a template as one text
// ("path:Method;path2:Method2", see SetListeners), and run-time ones added
// by code. RemoveCodeHandlers removes only the run-time ones. A button is
// a selectable: a pointer click presses it; so does Player::Press.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Callback.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public PointerClickReceiver {
 public:
  // A persistent listener: the object at `path` below the template's root
  // ("" is the root itself; inactive objects included) and the method its
  // components receive by name (their ReceiverTable, as SendMessage does).
  struct SavedListener {
    std::string path;
    std::string method;
    bool operator==(const SavedListener&) const = default;
  };

  // The persistent listeners as saved.
  const std::string& Listeners() const { return listenersText_; }
  const std::vector<SavedListener>& SavedListeners() const { return saved_; }
  // Replaces the persistent listeners with "path:Method" entries separated
  // by ";" (empty entries skipped). FormatError, and no change, for an
  // entry without ":" or without a method.
  void SetListeners(std::string text);

  // Adds a run-time listener; returns its id for RemoveHandler.
  int AddHandler(std::function<void()> listener);
  void RemoveHandler(int id);
  // Removes every run-time listener; the persistent ones stay.
  void RemoveCodeHandlers();
  std::size_t CodeHandlerCount() const { return onClick_.Count(); }

  // A press. When interactable (Selectable::IsInteractable), active and enabled, runs the persistent
  // listeners in saved order, then the run-time ones in the order added,
  // and returns true; otherwise does nothing and returns false. A failing
  // listener is logged at the "Exception" level and the rest still run.
  bool Click();
  // A pointer click: Click().
  void PointerClicked(const PointerEvent& event) override;

 protected:
  // Keeps the root that persistent paths start from.
  void TemplateBuilt(SceneObject& root) override;

 private:
  // The root of persistent paths: the template's root, or for a button not
  // made from a template (or whose root is gone) the button's own object.
  SceneObject& ListenerRoot() const;
  void RunSavedListener(const SavedListener& listener, SceneObject& root) const;

  std::string listenersText_;
  std::vector<SavedListener> saved_;  // listenersText_, parsed
  Ref<SceneObject> root_;
  Callback<> onClick_{"a Button's click listener"};
};

}  // namespace engine
