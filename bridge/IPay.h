// IPay: the entry points of three web-payment routes. It only logs: the
// pay-URL service is an abandoned pay channel, and OnWxPay and OnAliPay
// hand their URL to the adapter's hooks of the same names, which do nothing. The
// native side reports results by "IPayResultCallback" and "WxPayResultCallback".
#pragma once

#include <string>

#include "platform/engine/Component.h"

class IPay : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override;

  void OnIPay(const std::string& payurl);
  void IPayResultCallback(const std::string& rsp);
  void OnWxPay(const std::string& payurl);
  void OnAliPay(const std::string& payurl);
  void WxPayResultCallback(const std::string& rsp);
};
