#include "bridge/IPay.h"

#include "bridge/Channel.h"
#include "launcher/ChannelConfig.h"
#include "platform/engine/Log.h"

const engine::ReceiverTable& IPay::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers())
                                .Receive("OnIPay", &IPay::OnIPay)
                                .Receive("IPayResultCallback", &IPay::IPayResultCallback)
                                .Receive("OnWxPay", &IPay::OnWxPay)
                                .Receive("OnAliPay", &IPay::OnAliPay)
                                .Receive("WxPayResultCallback", &IPay::WxPayResultCallback);
  return table;
}

void IPay::OnIPay(const std::string& payurl) {
  engine::Log("[Ipay] Orbel OnPay " + payurl);
  engine::LogError("error! Ipay 废弃的支付渠道!");
}

void IPay::IPayResultCallback(const std::string& rsp) { engine::Log("[Ipay] Orbel Pay Result " + rsp); }

void IPay::OnWxPay(const std::string& payurl) {
  engine::Log("[KXE] OnWxPay  WIth " + Launcher::ChannelConfig::CHANNEL_ID + " payurl:" + payurl);
  if (Launcher::Channel* adapter = Launcher::Channel::Instance.Get()) adapter->OnWxPay(payurl);
}

void IPay::OnAliPay(const std::string& payurl) {
  engine::Log("[KXE] OnAliPay  WIth " + Launcher::ChannelConfig::CHANNEL_ID + " payurl:" + payurl);
  if (Launcher::Channel* adapter = Launcher::Channel::Instance.Get()) adapter->OnAliPay(payurl);
}

void IPay::WxPayResultCallback(const std::string& rsp) { engine::Log("[WxPay] Orbel Pay Result " + rsp); }
