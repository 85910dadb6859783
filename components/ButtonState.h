// ButtonState: a look per pointer state (over, pressed, released) — a
// colour for the object's graphic, a sprite for its image (none clears it)
// and one object shown while the other states' objects are hidden. When the
// pointer leaves, the look of the first frame comes back.
//
// ButtonForEnterLeaveCallback: a button that also calls `m_enterCallback`
// when the pointer enters it and `m_exitCallback` when it leaves, each
// after the button's own handling.
#pragma once

#include <optional>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Callback.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEvents.h"

class ButtonState : public engine::Behaviour,
                    public engine::PointerEnterReceiver,
                    public engine::PointerExitReceiver,
                    public engine::PointerPressReceiver,
                    public engine::PointerReleaseReceiver {
 public:
  struct OnState {
    bool isOn = false;
    engine::Color color{1, 1, 1, 1};
    engine::SpriteName sprite;
    engine::Ref<engine::SceneObject> obj;

    // Applies this look to `but`'s object.
    void Set(ButtonState& but) const;

    static void DescribeFields(engine::RecordFields<OnState>& f) {
      f.Field("isOn", &OnState::isOn)
          .Field("color", &OnState::color)
          .Field("sprite", &OnState::sprite)
          .Field("obj", &OnState::obj);
    }
  };

  OnState OnEnter;
  OnState OnDown;
  OnState OnUp;
  std::optional<OnState> old;  // made at the first frame

  void PointerEntered(const engine::PointerEvent& event) override;
  void PointerExited(const engine::PointerEvent& event) override;
  void PointerPressed(const engine::PointerEvent& event) override;
  void PointerReleased(const engine::PointerEvent& event) override;

 protected:
  void FirstFrame() override;
};

class ButtonForEnterLeaveCallback : public engine::Button {
 public:
  engine::Callback<> m_enterCallback{"ButtonForEnterLeaveCallback enter"};
  engine::Callback<> m_exitCallback{"ButtonForEnterLeaveCallback exit"};

  void PointerEntered(const engine::PointerEvent& event) override;
  void PointerExited(const engine::PointerEvent& event) override;
};
