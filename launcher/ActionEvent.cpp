/*
 * Binds incoming names to handlers that go through Relay, which logs a marker and then messages
 * the owner object. The outgoing names differ from the incoming ones: OnStart sends OnActionStart.
 * The send reaches this component's own object too, so a name from its own table would call the
 * same handler again.
 */
#include "launcher/ActionEvent.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace Launcher {
namespace {

void Relay(engine::SceneObject& object, const char* line, const char* message) {
  engine::Log(line);
  object.SendMessage(message);
}

}  // namespace

const engine::ReceiverTable& ActionEvent::Receivers() const {
  // Built once, on the first call, and shared by all instances, since it holds member pointers and
  // no object.
  static const auto table = engine::ReceiverTable()
                                .Receive("OnStart", &ActionEvent::OnStart)
                                .Receive("OnStep1", &ActionEvent::OnStep1)
                                .Receive("OnStep2", &ActionEvent::OnStep2)
                                .Receive("OnStep3", &ActionEvent::OnStep3)
                                .Receive("OnStep4", &ActionEvent::OnStep4)
                                .Receive("OnComplete", &ActionEvent::OnComplete);
  return table;
}

void ActionEvent::OnStart() { Relay(Owner(), " ^^^^^^^^^^  ActionStart ", "OnActionStart"); }
void ActionEvent::OnStep1() { Relay(Owner(), " ^^^^^^^^^^  ActionOnStep1 ", "OnActionStep1"); }
void ActionEvent::OnStep2() { Relay(Owner(), " ^^^^^^^^^^  ActionOnStep2 ", "OnActionStep2"); }
void ActionEvent::OnStep3() { Relay(Owner(), " ^^^^^^^^^^  ActionOnStep3 ", "OnActionStep3"); }
void ActionEvent::OnStep4() { Relay(Owner(), " ^^^^^^^^^^  ActionOnStep4 ", "OnActionStep4"); }
void ActionEvent::OnComplete() { Relay(Owner(), "  ^^^^^^^^ ActionComplete", "OnActionComplete"); }

void RegisterActionEvent() { engine::ComponentRegistry::Register<ActionEvent>("Launcher.ActionEvent"); }

}  // namespace Launcher
