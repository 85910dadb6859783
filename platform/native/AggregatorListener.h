// AggregatorListener: the SDK's listener base, a behaviour on the object
// that the SDK addresses its callbacks to. The SDK's native part sends each
// callback as a native message named after it, with its record as JSON:
//   OnInitSuccess, OnLogoutSuccess, OnExitSuccess, OnPrivacyAgree,
//   OnPrivacyRefuse                        no payload (or "{}")
//   OnInitFailed, OnLoginFailed            an error record {"message"}
//   OnLoginSuccess, OnSwitchAccountSuccess a user record {"userId", "userName", "token"}
//   OnFunctionCallSuccess, OnFunctionCallFailed  {"text"}
//   OnPaySuccess, OnPayFailed, OnPayCancel a pay result {"orderId", "gameOrderId", "extraParameter"}
// The base turns the message into its record and calls the callback, in
// this slot order. A payload that is not such a record is an engine error
// (FormatError) and calls nothing.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/native/NativeRecords.h"

namespace engine::native {

class AggregatorListener : public Behaviour {
 public:
  const ReceiverTable& Receivers() const override;

  virtual void OnInitSuccess() {}
  virtual void OnInitFailed(const ErrorRecord& /*error*/) {}
  virtual void OnLoginSuccess(const UserRecord& /*user*/) {}
  virtual void OnSwitchAccountSuccess(const UserRecord& /*user*/) {}
  virtual void OnLoginFailed(const ErrorRecord& /*error*/) {}
  virtual void OnLogoutSuccess() {}
  virtual void OnFunctionCallSuccess(const std::string& /*text*/) {}
  virtual void OnFunctionCallFailed(const std::string& /*text*/) {}
  virtual void OnPaySuccess(const PayResult& /*result*/) {}
  virtual void OnPayFailed(const PayResult& /*result*/) {}
  virtual void OnPayCancel(const PayResult& /*result*/) {}
  virtual void OnExitSuccess() {}
  virtual void OnPrivacyAgree() {}
  virtual void OnPrivacyRefuse() {}

 private:
  // The message receivers: each reads its payload, then calls its callback.
  void ReceiveInitSuccess(const std::string& payload);
  void ReceiveInitFailed(const std::string& payload);
  void ReceiveLoginSuccess(const std::string& payload);
  void ReceiveSwitchAccountSuccess(const std::string& payload);
  void ReceiveLoginFailed(const std::string& payload);
  void ReceiveLogoutSuccess(const std::string& payload);
  void ReceiveFunctionCallSuccess(const std::string& payload);
  void ReceiveFunctionCallFailed(const std::string& payload);
  void ReceivePaySuccess(const std::string& payload);
  void ReceivePayFailed(const std::string& payload);
  void ReceivePayCancel(const std::string& payload);
  void ReceiveExitSuccess(const std::string& payload);
  void ReceivePrivacyAgree(const std::string& payload);
  void ReceivePrivacyRefuse(const std::string& payload);
};

}  // namespace engine::native
