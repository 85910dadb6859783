// The adapter's creation, its wake-up with the channel information, and the
// router's plain commands.
#include "bridge/Channel.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/Json.h"
#include "platform/native/AggregatorSdk.h"
#include "platform/ui/Text.h"

namespace Launcher {

using engine::native::AggregatorSdk;

engine::Ref<Channel> Channel::Instance;

void Channel::Init() {
  if (Instance) return;
  engine::SceneObject& sdk = engine::SceneObject::Create("SDK");
  Instance = &sdk.Add<Channel>();  // its wake-up runs here
}

void Channel::GetChannelInfo() {}

void Channel::Created() { OnCmdTpSDKInit(); }

void Channel::OnCmdTpSDKInit() {
  AggregatorSdk::Initialize();
  AggregatorSdk::SetListener(Owner().Name());
  if (Owner().Get<engine::Text>()) return;
  const engine::json::NodePtr info = engine::json::MakeObject();
  info->Set("UseSDkExitWindow", engine::json::MakeBool(AggregatorSdk::UsesOwnExitDialog()));
  info->Set("ParentChannelType", engine::json::MakeString(AggregatorSdk::ParentChannelType()));
  info->Set("ChannelType", engine::json::MakeInt(AggregatorSdk::ChannelType()));
  info->Set("DeviceId", engine::json::MakeString(AggregatorSdk::DeviceId()));
  engine::Text& text = Owner().Add<engine::Text>();
  text.text = engine::json::Write(info);
  text.SetEnabled(false);
}

void Channel::OnCmdLogin() {
  engine::Log("Channel.OnCmdLogin");
  AggregatorSdk::Login();
}

void Channel::OnCmdLogout() {
  engine::Log("Channel.OnCmdLogout");
  AggregatorSdk::Logout();
}

void Channel::OnCmdSwitchAccount() {
  engine::Log("Channel.OnCmdSwitchAccount");
  AggregatorSdk::Logout();
}

void Channel::OnCmdQuit(const std::string& /*channelName*/) { AggregatorSdk::Exit(); }

void Channel::OnCmdSdkPrivacyPolicy() { AggregatorSdk::ShowPrivacyPage(); }

void Channel::OnCmdSdkLicense() { AggregatorSdk::ShowPrivacyPage(); }

void Channel::OnCmdOpenTaptapCommunity(const std::string& /*info*/) {}

void Channel::OnCmdSdkAccountCenter() {}

void Channel::OnCmdSdkHelper() {}

void Channel::OnWxPay(const std::string& /*payurl*/) {}

void Channel::OnAliPay(const std::string& /*json*/) {}

}  // namespace Launcher
