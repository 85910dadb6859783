// The sample entry component: one log line per hook and per result message,
// and at its first frame a login, the role data and a pay through the
// channel router.
#include "examples/gamedll/MainBehaviour.h"

#include "bridge/ChannelPort.h"
#include "bridge/MyIAP.h"
#include "launcher/ChannelConfig.h"
#include "launcher/LauncherMain.h"
#include "launcher/LuaLoader.h"
#include "launcher/RecordFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace GameDll {
namespace {

constexpr const char* kRole =
    R"({"yuanbao":"120","playerid":"10001","lv":"1","name":"sample","createtimetick":"1700000000",)"
    R"("sex":"1","ladder":"0","state":"enterServer"})";
constexpr const char* kOrder =
    R"({"buyItemIdString":"60","productName":"60 gems","productDesc":"a sample order","extReserved":"",)"
    R"("price":6,"notifyUrl":"","requestId":"sample-order-1"})";

constexpr const char* kProduct = "gems60";
constexpr const char* kFailingProduct = "gems600";

// The login text with the token's value shown as "***": a token stays out of the log.
std::string MaskToken(const std::string& text) {
  static const std::string kToken = "'token':'";
  const std::size_t start = text.find(kToken);
  if (start == std::string::npos) return text;
  const std::size_t value = start + kToken.size();
  const std::size_t end = text.find('\'', value);
  return text.substr(0, value) + "***" + (end == std::string::npos ? "'" : text.substr(end));
}

void Report(std::string_view what, std::string_view text = {}) {
  std::string line = "GameDll.MainBehaviour: ";
  line.append(what);
  if (!text.empty()) line.append(" ").append(text);
  engine::Log(line);
}

}  // namespace

const engine::ReceiverTable& MainBehaviour::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers())
                                .Receive("OnMessageLoginResult", &MainBehaviour::OnMessageLoginResult)
                                .Receive("OnMessageLoginOutResult", &MainBehaviour::OnMessageLoginOutResult)
                                .Receive("OnMessagePayResult", &MainBehaviour::OnMessagePayResult)
                                .Receive("OnJiaoxunMicroCommunityResult", &MainBehaviour::OnJiaoxunMicroCommunityResult)
                                .Receive("OnJiaoxunTaptapCommunityResult",
                                         &MainBehaviour::OnJiaoxunTaptapCommunityResult)
                                .Receive("OnJiaoxunSdkStartFuncResult", &MainBehaviour::OnJiaoxunSdkStartFuncResult);
  return table;
}

void MainBehaviour::OnMessageLoginResult(const std::string& text) { Report("OnMessageLoginResult", MaskToken(text)); }
void MainBehaviour::OnMessageLoginOutResult(const std::string& text) { Report("OnMessageLoginOutResult", text); }
void MainBehaviour::OnMessagePayResult(const std::string& text) {
  Report("OnMessagePayResult", text);
  paid_ = true;
}
void MainBehaviour::OnJiaoxunMicroCommunityResult(const std::string& text) {
  Report("OnJiaoxunMicroCommunityResult", text);
}
void MainBehaviour::OnJiaoxunTaptapCommunityResult(const std::string& text) {
  Report("OnJiaoxunTaptapCommunityResult", text);
}
void MainBehaviour::OnJiaoxunSdkStartFuncResult(const std::string& text) {
  Report("OnJiaoxunSdkStartFuncResult", text);
}

void MainBehaviour::Created() {
  Report("created on", engine::SceneObject::Describe(&Owner()));
  Launcher::RecordFile launches("launches");
  const std::int32_t count = launches.GetInt("count") + 1;
  launches.SetInt("count", count, true);
  Report("launch", std::to_string(count));
}

void MainBehaviour::FirstFrame() {
  Report("first frame on", engine::SceneObject::Describe(&Owner()));
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  ChannelPort* port = launcher ? launcher->Owner().Get<ChannelPort>() : nullptr;
  if (!port) return Report("no channel router on the launcher object");
  port->OnCmdLogin(Launcher::ChannelConfig::CHANNEL_ID);
  port->OnCmdSetPlayerData(kRole);
  port->OnCmdPay(kOrder);
}

void MainBehaviour::Frame() {
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  MyIAP* iap = launcher ? launcher->Owner().Get<MyIAP>() : nullptr;
  const LuaLoader* lua = launcher ? launcher->Owner().Get<LuaLoader>() : nullptr;
  if (!iap || !lua || shop_ == Shop::Done) return;
  if (shop_ == Shop::WaitingForPay && paid_ && lua->MainRan()) {
    iap->ClearProductIdList();
    iap->AddProductId(kProduct);
    iap->AddProductId(kFailingProduct);
    iap->InitializePurchasing();
    shop_ = Shop::Initializing;
  } else if (shop_ == Shop::Initializing && iap->m_StoreController) {
    iap->BuyProduct(kProduct);
    iap->BuyProduct(kFailingProduct);
    shop_ = Shop::Done;
  }
}

}  // namespace GameDll
