// Selectable: the base of the UI controls that take input. It is
// interactable while its own flag is set and every alpha group on its
// object or above allows interaction. Its state (normal, highlighted,
// pressed, selected, disabled) tints the target graphic (by default the
// graphic on its own object) through the graphic's state tint, which is
// kept apart from the graphic's colour. The pointer and select handlers
// are virtual: derived controls extend them and call the base.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class Selectable : public Behaviour,
                   public PointerEnterReceiver,
                   public PointerExitReceiver,
                   public PointerPressReceiver,
                   public PointerReleaseReceiver,
                   public SelectReceiver {
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // unset: the graphic on this object
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Its own flag and the enclosing alpha groups allow input.
  bool IsInteractable() const;
  State CurrentState() const;
  bool IsPointerInside() const { return pointerInside_; }
  bool IsPointerDown() const { return pointerDown_; }
  bool IsSelected() const { return selected_; }
  // The graphic that shows the state.
  Graphic* TargetGraphic() const;

  void PointerEntered(const PointerEvent& event) override;
  void PointerExited(const PointerEvent& event) override;
  void PointerPressed(const PointerEvent& event) override;
  void PointerReleased(const PointerEvent& event) override;
  void Selected() override;
  void Deselected() override;

 protected:
  void Created() override;
  // Applies the state (also each frame, so a changed flag shows).
  void AfterFrame() override;
  void ApplyState();
  // Shows `state`: the default tints the target graphic. Derived controls
  // (sprite swaps, text colours) extend it.
  virtual void StateTransition(State state);

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

}  // namespace engine
