// The router's commands: one row per command with its log lines and its
// route on each channel code, and the one routine that runs a row.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "bridge/Channel.h"
#include "bridge/ChannelPort.h"
#include "bridge/EntryMessages.h"
#include "launcher/ChannelConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/native/JavaClass.h"

namespace {

using Launcher::Channel;

enum class Via { Nothing, Message, RouteLine, Adapter, Activity };

struct Route {
  Via via = Via::Nothing;
  const char* name = nullptr;  // the message or the activity method
  bool withArgument = false;   // a message that carries the argument
};

constexpr Route Nothing() { return {}; }
constexpr Route Message(const char* name, bool withArgument = false) { return {Via::Message, name, withArgument}; }
constexpr Route RouteLine() { return {Via::RouteLine}; }
constexpr Route Adapter() { return {Via::Adapter}; }
constexpr Route Activity(const char* method) { return {Via::Activity, method}; }

using AdapterCall = void (*)(Channel& adapter, const std::string& argument);

struct Command {
  const char* name;
  const char* entryLine;  // OnCmdPay's is followed by the argument
  bool hasArgument;
  const char* yijieLine;  // written before the "yijie" message, if any
  Route yijie, taptap, quick, other;
  AdapterCall adapter = nullptr;
};

// The order's text, the role's text and the quit's channel name go on to the adapter.
const Command kTpSDKInit{"OnCmdTpSDKInit", "[KXE]ChannelPort OnTpSDKInit ", false,
                         "[KXE]ChannelPort OnTpSDKInit  WIth Yijie", Message("OnTpSDKInit"), Nothing(), Nothing(),
                         Activity("OnTpSDKInit")};
const Command kLogin{"OnCmdLogin", "[KXE]ChannelPort OnCmdLogin ", true, "[KXE]ChannelPort OnCmdLogin  WIth Yijie",
                     Message("YiJieOnCmdLogin"), Adapter(), Adapter(), Activity("OnCmdLogin"),
                     [](Channel& c, const std::string&) { c.OnCmdLogin(); }};
const Command kLoginQQ{"OnCmdLoginQQ", "[KXE]ChannelPort OnCmdLoginQQ ", true,
                       "[KXE]ChannelPort OnCmdQqLogin  WIth Yijie", Message("YiJieOnCmdLogin"), Nothing(),
                       Activity("OnCmdQqLogin"), Activity("OnCmdQqLogin")};
const Command kLoginWechat{"OnCmdLoginWechat", "[KXE]ChannelPort OnCmdLoginWechat ", true,
                           "[KXE]ChannelPort OnCmdWxLogin  WIth Yijie", Message("YiJieOnCmdLogin"), Nothing(),
                           Activity("OnCmdWxLogin"), Activity("OnCmdWxLogin")};
const Command kPay{"OnCmdPay", "[KXE] OnCmdPay ", true, "[KXE]ChannelPort OnCmdPay  WIth Yijie",
                   Message("YiJieOnCmdPay", true), RouteLine(), Adapter(), Activity("OnCmdPay"),
                   [](Channel& c, const std::string& order) { c.OnCmdPay(order); }};
const Command kQuit{"OnCmdQuit", "[KXE]ChannelPort OnCmdQuit ", true, nullptr, Activity("OnCmdQuit"),
                    Activity("OnCmdQuit"), Adapter(), Activity("OnCmdQuit"),
                    [](Channel& c, const std::string& channelName) { c.OnCmdQuit(channelName); }};
const Command kSetPlayerData{"OnCmdSetPlayerData", "[KXE]ChannelPort OnCmdSetPlayerData ", true,
                             "[KXE]ChannelPort OnCmdSetPlayerData  WIth Yijie",
                             Message("YiJieOnCmdSetPlayerData", true), Adapter(), Adapter(),
                             Activity("OnCmdSetPlayerData"),
                             [](Channel& c, const std::string& role) { c.OnCmdSetPlayerData(role); }};
// The "yijie" hand-off of these four carries the argument, under a name of
// the "YiJie" family that is none of the router's own commands.
const Command kShowSdkWebview{"OnCmdShowSdkWebview", "[KXE]ChannelPort OnCmdShowSdkWebview ", true,
                              "[KXE]ChannelPort OnCmdShowSdkWebview  WIth Yijie",
                              Message("YiJieOnCmdShowSdkWebview", true), Nothing(), Activity("OnCmdShowSdkWebview"),
                              Activity("OnCmdShowSdkWebview")};
const Command kOpenMicroCommunity{"OnCmdOpenMicroCommunity", "[KXE]ChannelPort OnCmdOpenMicroCommunity ", true,
                                  "[KXE]ChannelPort OnCmdOpenMicroCommunity  WIth Yijie",
                                  Message("YiJieOnCmdOpenMicroCommunity", true), Nothing(),
                                  Activity("OnCmdOpenMicroCommunity"), Activity("OnCmdOpenMicroCommunity")};
const Command kOpenTaptapCommunity{"OnCmdOpenTaptapCommunity", "[KXE]ChannelPort OnCmdOpenTaptapCommunity ", true,
                                   "[KXE]ChannelPort OnCmdOpenTaptapCommunity  WIth Yijie",
                                   Message("YiJieOnCmdOpenTaptapCommunity", true), RouteLine(),
                                   Activity("OnCmdOpenTaptapCommunity"), Activity("OnCmdOpenTaptapCommunity")};
const Command kSdkStartFunc{"OnCmdSdkStartFunc", "[KXE]ChannelPort OnCmdSdkStartFunc ", true,
                            "[KXE]ChannelPort OnCmdSdkStartFunc  WIth Yijie", Message("YiJieOnCmdSdkStartFunc", true),
                            Activity("OnCmdSdkStartFunc"), Activity("OnCmdSdkStartFunc"), Activity("OnCmdSdkStartFunc")};
const Command kSdkAccountCenter{"OnCmdSdkAccountCenter", "[KXE] OnCmdSdkAccountCenter ", false,
                                "[KXE]ChannelPort OnCmdSdkAccountCenter  WIth Yijie",
                                Message("YiJieOnCmdSdkAccountCenter"), RouteLine(), RouteLine(),
                                Activity("OnCmdSdkAccountCenter")};
const Command kSdkHelper{"OnCmdSdkHelper", "[KXE] OnCmdHelper ", false, nullptr, Activity("OnCmdSdkHelper"),
                         RouteLine(), RouteLine(), Activity("OnCmdSdkHelper")};
// Always the activity, whatever the code.
Command Everywhere(const char* name, const char* entryLine) {
  return {name, entryLine, false, nullptr, Activity(name), Activity(name), Activity(name), Activity(name)};
}
const Command kSdkShowHelpPage = Everywhere("OnCmdSdkShowHelpPage", "[KXE] OnCmdSdkShowHelpPage ");
const Command kSdkHelperUnLogin = Everywhere("OnCmdSdkHelperUnLogin", "[KXE] OnCmdSdkHelperUnLogin ");
const Command kSdkDeleteAccount = Everywhere("OnCmdSdkDeleteAccount", "[KXE] OnCmdSdkDeleteAccount ");
// The activity except on "taptap" and "quick", where the adapter takes it.
Command ToAdapter(const char* name, const char* entryLine, AdapterCall adapter) {
  return {name, entryLine, false, nullptr, Activity(name), Adapter(), Adapter(), Activity(name), adapter};
}
const Command kSdkPrivacyPolicy = ToAdapter("OnCmdSdkPrivacyPolicy", "[KXE] OnCmdSdkPrivacyPolicy ",
                                            [](Channel& c, const std::string&) { c.OnCmdSdkPrivacyPolicy(); });
const Command kSdkLicense = ToAdapter("OnCmdSdkLicense", "[KXE] OnCmdSdkLicense ",
                                      [](Channel& c, const std::string&) { c.OnCmdSdkLicense(); });
const Command kLogout = ToAdapter("OnCmdLogout", "[KXE] OnCmdLogout ",
                                  [](Channel& c, const std::string&) { c.OnCmdLogout(); });
const Command kSwitchAccount = ToAdapter("OnCmdSwitchAccount", "[KXE] OnCmdSwitchAccount ",
                                         [](Channel& c, const std::string&) { c.OnCmdSwitchAccount(); });

// The route of `command` for the current channel code.
const Route& RouteFor(const Command& command, const std::string& code) {
  if (code == "yijie") return command.yijie;
  if (code == "taptap") return command.taptap;
  if (code == "quick") return command.quick;
  return command.other;
}

void CallActivity(const std::string& package, const Command& command, const char* method, const std::string& argument) {
  // Looked up afresh at every call: nothing is cached between calls.
  const engine::native::JavaClass activity(package + ".MainActivity");
  if (command.hasArgument) {
    activity.CallStatic(method, {argument});
  } else {
    activity.CallStatic(method);
  }
}

void Run(ChannelPort& port, const Command& command, const std::string& argument = {}) {
  const std::string& code = Launcher::ChannelConfig::CHANNEL_ID;
  // The pay command's entry line carries its whole argument (the order).
  engine::Log(&command == &kPay ? command.entryLine + argument : std::string(command.entryLine));
  const Route& route = RouteFor(command, code);
  const std::string routeLine = std::string("[KXE]ChannelPort ") + command.name + "  WIth " + code;
  switch (route.via) {
    case Via::Nothing: return;
    case Via::Message:
      if (command.yijieLine) engine::Log(command.yijieLine);
      if (route.withArgument) return port.Owner().SendMessage(route.name, argument);
      return port.Owner().SendMessage(route.name);
    case Via::RouteLine: return engine::Log(routeLine);
    case Via::Adapter:
      engine::Log(routeLine);
      if (Channel* adapter = Channel::Instance.Get()) command.adapter(*adapter, argument);
      return;
    case Via::Activity: return CallActivity(port.m_BUNDLE_ID, command, route.name, argument);
  }
}

}  // namespace

void ChannelPort::OnCmdTpSDKInit() { Run(*this, kTpSDKInit); }
void ChannelPort::OnCmdLogin(const std::string& channelName) { Run(*this, kLogin, channelName); }
void ChannelPort::OnCmdLoginQQ(const std::string& channelName) { Run(*this, kLoginQQ, channelName); }
void ChannelPort::OnCmdLoginWechat(const std::string& channelName) { Run(*this, kLoginWechat, channelName); }
void ChannelPort::OnCmdPay(const std::string& payurl) { Run(*this, kPay, payurl); }
void ChannelPort::OnCmdQuit(const std::string& channelName) { Run(*this, kQuit, channelName); }
void ChannelPort::OnCmdSetPlayerData(const std::string& infor) { Run(*this, kSetPlayerData, infor); }
void ChannelPort::OnCmdShowSdkWebview(const std::string& infor) { Run(*this, kShowSdkWebview, infor); }
void ChannelPort::OnCmdOpenMicroCommunity(const std::string& infor) { Run(*this, kOpenMicroCommunity, infor); }
void ChannelPort::OnCmdOpenTaptapCommunity(const std::string& infor) { Run(*this, kOpenTaptapCommunity, infor); }
void ChannelPort::OnCmdSdkStartFunc(const std::string& infor) { Run(*this, kSdkStartFunc, infor); }
void ChannelPort::OnCmdSdkAccountCenter() { Run(*this, kSdkAccountCenter); }
void ChannelPort::OnCmdSdkHelper() { Run(*this, kSdkHelper); }
void ChannelPort::OnCmdSdkShowHelpPage() { Run(*this, kSdkShowHelpPage); }
void ChannelPort::OnCmdSdkHelperUnLogin() { Run(*this, kSdkHelperUnLogin); }
void ChannelPort::OnCmdSdkPrivacyPolicy() { Run(*this, kSdkPrivacyPolicy); }
void ChannelPort::OnCmdSdkLicense() { Run(*this, kSdkLicense); }
void ChannelPort::OnCmdSdkDeleteAccount() { Run(*this, kSdkDeleteAccount); }
void ChannelPort::OnCmdLogout() { Run(*this, kLogout); }

void ChannelPort::OnCmdSwitchAccount() {
  Run(*this, kSwitchAccount);
  bridge::SendToEntry("OnMessageLoginOutResult", "");
}
