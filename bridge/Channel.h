// Channel: the aggregator-SDK adapter, the SDK's listener on an object of
// its own named "SDK". It starts the SDK, turns the router's commands into
// SDK calls (building the order and role records from the game's JSON),
// writes the channel information on its object, and passes the SDK's
// results on to the game's entry object.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/native/AggregatorListener.h"
#include "platform/native/NativeRecords.h"

namespace Launcher {

class Channel : public engine::native::AggregatorListener {
 public:
  // The single adapter, set by Init; empty once its object is gone.
  static engine::Ref<Channel> Instance;
  // The role record of the last complete role-data call; every pay passes it.
  std::optional<engine::native::RoleRecord> m_GameRoleInfo;

  // Creates the object "SDK" with the adapter when no live adapter exists.
  static void Init();
  // Does nothing (the launcher's channel reset calls it).
  static void GetChannelInfo();

  // Starts the SDK, becomes its listener and, when the object carries no
  // text yet, writes the channel information there.
  void OnCmdTpSDKInit();
  void OnCmdLogin();
  void OnCmdLogout();
  void OnCmdSwitchAccount();
  void OnCmdQuit(const std::string& channelName);
  void OnCmdSdkPrivacyPolicy();
  void OnCmdSdkLicense();
  void OnCmdPay(const std::string& json);
  void OnCmdSetPlayerData(const std::string& info);
  void OnCmdOpenTaptapCommunity(const std::string& info);
  void OnCmdSdkAccountCenter();
  void OnCmdSdkHelper();
  // The web-pay hooks: both do nothing.
  void OnWxPay(const std::string& payurl);
  void OnAliPay(const std::string& json);

  // ---- the SDK's callbacks ----
  void OnInitSuccess() override;
  void OnInitFailed(const engine::native::ErrorRecord& error) override;
  void OnLoginSuccess(const engine::native::UserRecord& user) override;
  void OnSwitchAccountSuccess(const engine::native::UserRecord& user) override;
  void OnLoginFailed(const engine::native::ErrorRecord& error) override;
  void OnLogoutSuccess() override;
  void OnFunctionCallSuccess(const std::string& text) override;
  void OnFunctionCallFailed(const std::string& text) override;
  void OnPaySuccess(const engine::native::PayResult& result) override;
  void OnPayFailed(const engine::native::PayResult& result) override;
  void OnPayCancel(const engine::native::PayResult& result) override;
  void OnExitSuccess() override;
  void OnPrivacyAgree() override;
  void OnPrivacyRefuse() override;

 protected:
  void Created() override;  // runs OnCmdTpSDKInit
};

}  // namespace Launcher
