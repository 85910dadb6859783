// GameDll::MainBehaviour: the sample game module's entry component, which
// the launcher attaches to the game's entry object. It logs its creation,
// its first frame and every result message it receives, with the message's
// text (a login token masked). At its first frame it logs in through the
// channel router, sends its role data and pays for a sample order. It
// counts its launches in a record file, and once the pay result is in and
// the Lua main has run it starts the store's purchase adapter and buys two
// products (the sample store answers the first with a receipt, the second
// with a failure).
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace GameDll {

class MainBehaviour : public engine::Behaviour {
 public:
  // The full name it is registered under.
  static constexpr std::string_view kTypeName = "GameDll.MainBehaviour";

  const engine::ReceiverTable& Receivers() const override;

  void OnMessageLoginResult(const std::string& text);
  void OnMessageLoginOutResult(const std::string& text);
  void OnMessagePayResult(const std::string& text);
  void OnJiaoxunMicroCommunityResult(const std::string& text);
  void OnJiaoxunTaptapCommunityResult(const std::string& text);
  void OnJiaoxunSdkStartFuncResult(const std::string& text);

 protected:
  void Created() override;
  void FirstFrame() override;
  void Frame() override;

 private:
  enum class Shop { WaitingForPay, Initializing, Done };
  Shop shop_ = Shop::WaitingForPay;
  bool paid_ = false;
};

}  // namespace GameDll
