// Forwarding of the object's notifications to the attached receiver.
#include "components/BehaviourFrame.h"

#include "platform/engine/Engine.h"
#include "platform/render/ColliderPointer.h"

namespace GamePlugin {

void BehaviourFrame::SetDelegate(std::shared_ptr<BehaviourDelegate> degate) { m_Delegate = std::move(degate); }

void BehaviourFrame::Created() { engine::Engine::Current().Service<engine::ColliderPointer>(); }
// A receiver attached after this point gets no OnStarted by itself, as SetDelegate does not catch
// up on it.
void BehaviourFrame::FirstFrame() { OnStarted(); }

// Forward copies m_Delegate before the call, so a hook may swap the receiver: the old one finishes
// this event and the new one gets the next.
void BehaviourFrame::OnStarted() { Forward([](BehaviourDelegate& d) { d.OnStarted(); }); }
void BehaviourFrame::OnClicked() { Forward([](BehaviourDelegate& d) { d.OnClicked(); }); }
void BehaviourFrame::OnPressReleased() { Forward([](BehaviourDelegate& d) { d.OnPressReleased(); }); }
void BehaviourFrame::OnHoverStay() { Forward([](BehaviourDelegate& d) { d.OnHoverStay(); }); }
void BehaviourFrame::OnHoverExited() { Forward([](BehaviourDelegate& d) { d.OnHoverExited(); }); }
void BehaviourFrame::OnHoverEntered() { Forward([](BehaviourDelegate& d) { d.OnHoverEntered(); }); }
void BehaviourFrame::OnPressDragged() { Forward([](BehaviourDelegate& d) { d.OnPressDragged(); }); }
void BehaviourFrame::OnPressed() { Forward([](BehaviourDelegate& d) { d.OnPressed(); }); }

void BehaviourFrame::OnOverlapBegin(engine::BoxCollider& other) {
  // The reference goes on as a pointer, so a hook reached from here never sees null. Capturing by
  // reference works because Forward calls the lambda before it returns.
  Forward([&other](BehaviourDelegate& d) { d.OnOverlapBegin(&other); });
}

void BehaviourFrame::OnOverlapEnd(engine::BoxCollider& other) {
  Forward([&other](BehaviourDelegate& d) { d.OnOverlapEnd(&other); });
}

}  // namespace GamePlugin
