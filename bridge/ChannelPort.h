// ChannelPort: the channel command router, on the launcher object of the
// start-up scene. The game code calls its command methods (or sends them by
// name); each command chooses its route by the channel code
// ChannelConfig::CHANNEL_ID: the aggregator adapter Channel, a message to
// the "yijie" receivers on its own object, a static method of the Android
// activity class "<m_BUNDLE_ID>.MainActivity", or a log line only
// (ChannelPortRoutes.cpp holds the table). It also relays the native
// side's results to the game's entry object, keeps the publisher's values
// on the channel "jxun", and answers the two TapTap tests.
//
// An activity call's failure (a missing class or method) is not caught: it
// ends the command and passes to the caller (for a named message, the
// engine, which logs it).
#pragma once

#include <string>

#include "platform/engine/Component.h"

class ChannelPort : public engine::Behaviour {
 public:
  // The Java package of the activity class; set when the router wakes.
  std::string m_BUNDLE_ID = "com.hanmojzq.jzq";

  const engine::ReceiverTable& Receivers() const override;

  // ---- commands (the argument is passed on unchanged) ----
  void OnCmdTpSDKInit();
  void OnCmdLogin(const std::string& channelName);
  void OnCmdLoginQQ(const std::string& channelName);
  void OnCmdLoginWechat(const std::string& channelName);
  void OnCmdPay(const std::string& payurl);
  void OnCmdQuit(const std::string& channelName);
  void OnCmdSetPlayerData(const std::string& infor);
  void OnCmdShowSdkWebview(const std::string& infor);
  void OnCmdOpenMicroCommunity(const std::string& infor);
  void OnCmdOpenTaptapCommunity(const std::string& infor);
  void OnCmdSdkStartFunc(const std::string& infor);
  void OnCmdSdkAccountCenter();
  void OnCmdSdkHelper();
  void OnCmdSdkShowHelpPage();
  void OnCmdSdkHelperUnLogin();
  void OnCmdSdkPrivacyPolicy();
  void OnCmdSdkLicense();
  void OnCmdSdkDeleteAccount();
  void OnCmdLogout();
  // After its route, also sends "OnMessageLoginOutResult" with the empty text.
  void OnCmdSwitchAccount();

  // ---- result relays to the game's entry object (dropped before the hand-over) ----
  void OnLoginResult(const std::string& resultInfor);
  void OnLoginOutResult(const std::string& resultInfor);
  void OnPayResult(const std::string& resultInfor);
  void OnJiaoxunMicroCommunityResult(const std::string& resultInfor);
  void OnJiaoxunTaptapCommunityResult(const std::string& resultInfor);
  void OnJiaoxunSdkStartFuncResult(const std::string& resultInfor);

  // ---- the publisher's values, kept on the channel "jxun" only ----
  void OnJiaoxunChannelNo(const std::string& value);
  void OnJiaoxunMedia(const std::string& value);
  void OnJiaoxunSdkExit(const std::string& value);

  // Whether the TapTap app ("com.taptap") is installed; false on any failure.
  static bool HasTaptapApp();
  // Whether this install counts as a TapTap distribution.
  static bool IsTaptapChannel();

 protected:
  // Chooses the Java package, then runs OnCmdTpSDKInit.
  void Created() override;
};
