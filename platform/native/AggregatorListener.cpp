// The SDK listener base: native messages to callbacks.
#include "platform/native/AggregatorListener.h"

#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace engine::native {
namespace {

// A callback without a record takes no payload, or an empty object.
void RequireNoRecord(const std::string& payload, const char* callback) {
  if (payload.empty()) return;
  json::NodePtr node;
  try {
    node = json::Parse(payload);
  } catch (const Error& e) {
    throw FormatError(std::string("SDK: ") + callback + " payload is not JSON: " + e.what());
  }
  if (!node->IsObject() || !node->Members().empty()) {
    throw FormatError(std::string("SDK: ") + callback + " takes no record, got " + std::string(json::ToString(node->GetKind())));
  }
}

}  // namespace

const ReceiverTable& AggregatorListener::Receivers() const {
  using L = AggregatorListener;
  static const auto table = ReceiverTable::Extend(Behaviour::Receivers())
                                .Receive("OnInitSuccess", &L::ReceiveInitSuccess)
                                .Receive("OnInitFailed", &L::ReceiveInitFailed)
                                .Receive("OnLoginSuccess", &L::ReceiveLoginSuccess)
                                .Receive("OnSwitchAccountSuccess", &L::ReceiveSwitchAccountSuccess)
                                .Receive("OnLoginFailed", &L::ReceiveLoginFailed)
                                .Receive("OnLogoutSuccess", &L::ReceiveLogoutSuccess)
                                .Receive("OnFunctionCallSuccess", &L::ReceiveFunctionCallSuccess)
                                .Receive("OnFunctionCallFailed", &L::ReceiveFunctionCallFailed)
                                .Receive("OnPaySuccess", &L::ReceivePaySuccess)
                                .Receive("OnPayFailed", &L::ReceivePayFailed)
                                .Receive("OnPayCancel", &L::ReceivePayCancel)
                                .Receive("OnExitSuccess", &L::ReceiveExitSuccess)
                                .Receive("OnPrivacyAgree", &L::ReceivePrivacyAgree)
                                .Receive("OnPrivacyRefuse", &L::ReceivePrivacyRefuse);
  return table;
}

void AggregatorListener::ReceiveInitSuccess(const std::string& p) {
  RequireNoRecord(p, "OnInitSuccess");
  OnInitSuccess();
}
void AggregatorListener::ReceiveInitFailed(const std::string& p) { OnInitFailed(ReadErrorRecord(p)); }
void AggregatorListener::ReceiveLoginSuccess(const std::string& p) { OnLoginSuccess(ReadUserRecord(p)); }
void AggregatorListener::ReceiveSwitchAccountSuccess(const std::string& p) { OnSwitchAccountSuccess(ReadUserRecord(p)); }
void AggregatorListener::ReceiveLoginFailed(const std::string& p) { OnLoginFailed(ReadErrorRecord(p)); }
void AggregatorListener::ReceiveLogoutSuccess(const std::string& p) {
  RequireNoRecord(p, "OnLogoutSuccess");
  OnLogoutSuccess();
}
void AggregatorListener::ReceiveFunctionCallSuccess(const std::string& p) { OnFunctionCallSuccess(ReadTextPayload(p)); }
void AggregatorListener::ReceiveFunctionCallFailed(const std::string& p) { OnFunctionCallFailed(ReadTextPayload(p)); }
void AggregatorListener::ReceivePaySuccess(const std::string& p) { OnPaySuccess(ReadPayResult(p)); }
void AggregatorListener::ReceivePayFailed(const std::string& p) { OnPayFailed(ReadPayResult(p)); }
void AggregatorListener::ReceivePayCancel(const std::string& p) { OnPayCancel(ReadPayResult(p)); }
void AggregatorListener::ReceiveExitSuccess(const std::string& p) {
  RequireNoRecord(p, "OnExitSuccess");
  OnExitSuccess();
}
void AggregatorListener::ReceivePrivacyAgree(const std::string& p) {
  RequireNoRecord(p, "OnPrivacyAgree");
  OnPrivacyAgree();
}
void AggregatorListener::ReceivePrivacyRefuse(const std::string& p) {
  RequireNoRecord(p, "OnPrivacyRefuse");
  OnPrivacyRefuse();
}

}  // namespace engine::native
