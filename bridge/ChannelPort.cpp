// The router's wake-up and its table of methods reachable by name.
#include "bridge/ChannelPort.h"

#include "launcher/ChannelConfig.h"
#include "platform/engine/Application.h"
#include "platform/native/NativeSide.h"

void ChannelPort::Created() {
  const std::string& code = Launcher::ChannelConfig::CHANNEL_ID;
  m_BUNDLE_ID = engine::Application::Identifier();
  if (code == "jxun" || code == "qhwl") {
    m_BUNDLE_ID = Launcher::ChannelConfig::BUNDLE_ID;
  } else if (code == "zevudovu") {
    m_BUNDLE_ID = engine::native::NativeSide::Script().playerPackage;
  }
  OnCmdTpSDKInit();
}

const engine::ReceiverTable& ChannelPort::Receivers() const {
  using P = ChannelPort;
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers())
                                .Receive("OnCmdTpSDKInit", &P::OnCmdTpSDKInit)
                                .Receive("OnCmdLogin", &P::OnCmdLogin)
                                .Receive("OnCmdLoginQQ", &P::OnCmdLoginQQ)
                                .Receive("OnCmdLoginWechat", &P::OnCmdLoginWechat)
                                .Receive("OnCmdPay", &P::OnCmdPay)
                                .Receive("OnCmdQuit", &P::OnCmdQuit)
                                .Receive("OnCmdSetPlayerData", &P::OnCmdSetPlayerData)
                                .Receive("OnCmdShowSdkWebview", &P::OnCmdShowSdkWebview)
                                .Receive("OnCmdOpenMicroCommunity", &P::OnCmdOpenMicroCommunity)
                                .Receive("OnCmdOpenTaptapCommunity", &P::OnCmdOpenTaptapCommunity)
                                .Receive("OnCmdSdkStartFunc", &P::OnCmdSdkStartFunc)
                                .Receive("OnCmdSdkAccountCenter", &P::OnCmdSdkAccountCenter)
                                .Receive("OnCmdSdkHelper", &P::OnCmdSdkHelper)
                                .Receive("OnCmdSdkShowHelpPage", &P::OnCmdSdkShowHelpPage)
                                .Receive("OnCmdSdkHelperUnLogin", &P::OnCmdSdkHelperUnLogin)
                                .Receive("OnCmdSdkPrivacyPolicy", &P::OnCmdSdkPrivacyPolicy)
                                .Receive("OnCmdSdkLicense", &P::OnCmdSdkLicense)
                                .Receive("OnCmdSdkDeleteAccount", &P::OnCmdSdkDeleteAccount)
                                .Receive("OnCmdLogout", &P::OnCmdLogout)
                                .Receive("OnCmdSwitchAccount", &P::OnCmdSwitchAccount)
                                .Receive("OnLoginResult", &P::OnLoginResult)
                                .Receive("OnLoginOutResult", &P::OnLoginOutResult)
                                .Receive("OnPayResult", &P::OnPayResult)
                                .Receive("OnJiaoxunMicroCommunityResult", &P::OnJiaoxunMicroCommunityResult)
                                .Receive("OnJiaoxunTaptapCommunityResult", &P::OnJiaoxunTaptapCommunityResult)
                                .Receive("OnJiaoxunSdkStartFuncResult", &P::OnJiaoxunSdkStartFuncResult)
                                .Receive("OnJiaoxunChannelNo", &P::OnJiaoxunChannelNo)
                                .Receive("OnJiaoxunMedia", &P::OnJiaoxunMedia)
                                .Receive("OnJiaoxunSdkExit", &P::OnJiaoxunSdkExit);
  return table;
}
