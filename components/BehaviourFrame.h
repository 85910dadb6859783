// BehaviourDelegate: a plain receiver class whose hooks the game code
// overrides. BehaviourFrame: the component that forwards its object's
// first frame, collider pointer events and trigger overlaps to the receiver
// attached to it (nothing when none is). MyBehaviour: an empty base for
// the game code's components.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Collider.h"

namespace GamePlugin {

class BehaviourDelegate {
 public:
  virtual ~BehaviourDelegate() = default;

  engine::Ref<engine::Component> m_Instance;  // for the game code; the kit never uses it

  // In slot order.
  virtual void OnStarted() {}
  virtual void OnClicked() {}
  virtual void OnPressReleased() {}
  virtual void OnHoverStay() {}
  virtual void OnHoverExited() {}
  virtual void OnHoverEntered() {}
  virtual void OnPressDragged() {}
  virtual void OnPressed() {}
  virtual void OnOverlapBegin(engine::BoxCollider* other) { (void)other; }
  virtual void OnOverlapEnd(engine::BoxCollider* other) { (void)other; }
};

class BehaviourFrame : public engine::Behaviour, public engine::ColliderEvents {
 public:
  // Shared: a hook that detaches its own receiver keeps it alive to its end.
  std::shared_ptr<BehaviourDelegate> m_Delegate;
  std::string m_KeyName;  // for the game code; the kit never uses it

  // Replaces the receiver (nullptr detaches); calls no hook.
  void SetDelegate(std::shared_ptr<BehaviourDelegate> degate);  // spelled as given

  // The entries the engine delivers through; the game code may call them too.
  void OnStarted();
  void OnClicked();
  void OnPressReleased();
  void OnHoverStay();
  void OnHoverExited();
  void OnHoverEntered();
  void OnPressDragged();
  void OnPressed();

 protected:
  void Created() override;
  void FirstFrame() override;

 private:
  void OnOverlapBegin(engine::BoxCollider& other);
  void OnOverlapEnd(engine::BoxCollider& other);
  // Calls `hook` on the receiver, held for the whole call.
  template <class Fn>
  void Forward(Fn&& hook) {
    const std::shared_ptr<BehaviourDelegate> receiver = m_Delegate;
    if (receiver) hook(*receiver);
  }

  void PointerEntered() override { OnHoverEntered(); }
  void PointerStayed() override { OnHoverStay(); }
  void PointerExited() override { OnHoverExited(); }
  void Pressed() override { OnPressed(); }
  void PressDragged() override { OnPressDragged(); }
  void PressReleased() override { OnPressReleased(); }
  void Clicked() override { OnClicked(); }
  void OverlapBegan(engine::BoxCollider& other) override { OnOverlapBegin(other); }
  void OverlapEnded(engine::BoxCollider& other) override { OnOverlapEnd(other); }
};

class MyBehaviour : public engine::Behaviour {};

}  // namespace GamePlugin
