// The aggregator SDK client's operations, recorded and answered by the
// scripted native side.
#include "platform/native/AggregatorSdk.h"

#include <vector>

#include "platform/engine/Application.h"
#include "platform/native/NativeSide.h"

namespace engine::native {
namespace {

void Call(const std::string& operation, std::vector<std::string> args = {}) {
  NativeSide::Record({"sdk", "aggregator", operation, std::move(args)}, "sdk." + operation);
}

void RoleEvent(const std::string& operation, const RoleRecord& role) { Call(operation, {json::Write(ToJson(role))}); }

}  // namespace

void AggregatorSdk::Initialize() { Call("Initialize"); }

void AggregatorSdk::SetListener(const std::string& objectName) {
  NativeSide::SetListenerObject(objectName);
  Call("SetListener", {objectName});
}

void AggregatorSdk::Login() { Call("Login"); }

void AggregatorSdk::Logout() { Call("Logout"); }

void AggregatorSdk::Exit() { Call("Exit"); }

void AggregatorSdk::EndGame() {
  Call("EndGame");
  Application::RequestQuit();
}

void AggregatorSdk::Pay(const OrderRecord& order, const RoleRecord& role) {
  Call("Pay", {json::Write(ToJson(order)), json::Write(ToJson(role))});
}

void AggregatorSdk::RoleCreated(const RoleRecord& role) { RoleEvent("RoleCreated", role); }

void AggregatorSdk::ServerEntered(const RoleRecord& role) { RoleEvent("ServerEntered", role); }

void AggregatorSdk::LevelUp(const RoleRecord& role) { RoleEvent("LevelUp", role); }

void AggregatorSdk::ShowPrivacyPage() { Call("ShowPrivacyPage"); }

int AggregatorSdk::ChannelType() {
  Call("ChannelType");
  return NativeSide::Script().channelType;
}

std::string AggregatorSdk::ParentChannelType() {
  Call("ParentChannelType");
  return NativeSide::Script().parentChannelType;
}

std::string AggregatorSdk::DeviceId() {
  Call("DeviceId");
  return NativeSide::Script().deviceId;
}

bool AggregatorSdk::UsesOwnExitDialog() {
  Call("UsesOwnExitDialog");
  return NativeSide::Script().useSdkExitWindow;
}

}  // namespace engine::native
