// The adapter's SDK callbacks: one log line each, then the result for the
// game's entry object (dropped before the hand-over).
#include "bridge/Channel.h"
#include "bridge/EntryMessages.h"
#include "bridge/LoginText.h"
#include "platform/engine/Log.h"
#include "platform/native/AggregatorSdk.h"

namespace Launcher {
namespace {

using engine::native::AggregatorSdk;

constexpr const char* kPaid = R"({"result":"true"})";
constexpr const char* kNotPaid = R"({"result":"false"})";

void Said(const char* callback, const std::string& more = {}) { engine::Log(std::string("SDK ") + callback + "! " + more); }

void Failed(const char* callback, const std::string& message) {
  engine::LogError(std::string("SDK ") + callback + "! " + message);
}

void PayOutcome(const char* callback, const char* result) {
  engine::Log(std::string("Channel.") + callback + "()");
  bridge::SendToEntry("OnMessagePayResult", result);
}

std::string FunctionCallLine(const char* callback, const char* what, const std::string& text) {
  return std::string("SDK ") + callback + "!  by " + AggregatorSdk::kCallFunction + "() " + what + "=" + text;
}

}  // namespace

void Channel::OnInitSuccess() { Said("OnInitSuccess"); }

void Channel::OnInitFailed(const engine::native::ErrorRecord& error) { Failed("OnInitFailed", error.message); }

void Channel::OnLoginSuccess(const engine::native::UserRecord& user) {
  Said("OnLoginSuccess");
  bridge::SendToEntry("OnMessageLoginResult", bridge::LoginText(user, AggregatorSdk::ChannelType()));
}

void Channel::OnSwitchAccountSuccess(const engine::native::UserRecord& /*user*/) {
  Said("OnSwitchAccountSuccess");
  bridge::SendToEntry("OnMessageLoginOutResult", "");
}

void Channel::OnLoginFailed(const engine::native::ErrorRecord& error) { Failed("OnLoginFailed", error.message); }

void Channel::OnLogoutSuccess() {
  Said("OnLogoutSuccess");
  bridge::SendToEntry("OnMessageLoginOutResult", "");
}

void Channel::OnFunctionCallSuccess(const std::string& text) {
  engine::Log(FunctionCallLine("OnFunctionCallSuccess", "infos", text));
}

void Channel::OnFunctionCallFailed(const std::string& text) {
  engine::Log(FunctionCallLine("OnFunctionCallFailed", "message", text));
}

void Channel::OnPaySuccess(const engine::native::PayResult& /*result*/) { PayOutcome("OnPaySuccess", kPaid); }

void Channel::OnPayFailed(const engine::native::PayResult& /*result*/) { PayOutcome("OnPayFailed", kNotPaid); }

void Channel::OnPayCancel(const engine::native::PayResult& /*result*/) { PayOutcome("OnPayCancel", kNotPaid); }

void Channel::OnExitSuccess() {
  Said("OnExitSuccess");
  AggregatorSdk::EndGame();
}

void Channel::OnPrivacyAgree() { Said("OnPrivacyAgree"); }

void Channel::OnPrivacyRefuse() { Said("OnPrivacyRefuse"); }

}  // namespace Launcher
