/*
 * Builds the scene the bridge tests share, records what reaches its receivers and puts global
 * state back afterwards. The constructor sets the channel code and the native script first, then
 * creates the adapter, the entry object and the router, because each later step relies on the
 * earlier ones. Messages arrive through a table that pairs each name with its own Note instance
 * and end up in `got`. The tests then compare `got`, the native calls and the log, and Forget
 * empties all three so one scene can serve many cases.
 */
#include "tests/bridge/BridgeScene.h"

#include <utility>

#include "launcher/ChannelConfig.h"
#include "launcher/LauncherMain.h"
#include "platform/native/NativeSide.h"

namespace bridge_testing {
namespace {

// A receiver is handed only the text, not the name it was called by, so each name needs its own
// Note instance. Index 1, for example, binds "YiJieOnCmdLogin" to Note<1>, which records
// "YiJieOnCmdLogin(text)".
template <std::size_t... I>
engine::ReceiverTable MakeTable(std::index_sequence<I...>) {
  engine::ReceiverTable table;
  (table.Receive(MessageRecorder::Names()[I], &MessageRecorder::Note<I>), ...);
  return table;
}

// Must equal the number of entries in Names(). A smaller value leaves the last names without a
// receiver, a larger one reads past the end of the vector.
constexpr std::size_t kRecorded = 15;

}  // namespace

// Every message the router, the adapter and the relays send to their receivers.
const std::vector<std::string>& MessageRecorder::Names() {
  static const std::vector<std::string> names{
      "OnTpSDKInit", "YiJieOnCmdLogin", "YiJieOnCmdPay", "YiJieOnCmdSetPlayerData", "YiJieOnCmdSdkAccountCenter",
      "YiJieOnCmdShowSdkWebview", "YiJieOnCmdOpenMicroCommunity", "YiJieOnCmdOpenTaptapCommunity",
      "YiJieOnCmdSdkStartFunc", "OnMessageLoginResult", "OnMessageLoginOutResult", "OnMessagePayResult",
      "OnJiaoxunMicroCommunityResult", "OnJiaoxunTaptapCommunityResult", "OnJiaoxunSdkStartFuncResult"};
  return names;
}

const engine::ReceiverTable& MessageRecorder::Receivers() const {
  static const engine::ReceiverTable table = MakeTable(std::make_index_sequence<kRecorded>());
  return table;
}

BridgeScene::BridgeScene(BridgeOptions options) : savedChannel_(Launcher::ChannelConfig::CHANNEL_ID) {
  engine::AppSettings settings;
  settings.platform = options.platform;
  settings.identifier = kIdentifier;
  scene_ = std::make_unique<testing_support::TestScene>(settings);
  Launcher::ChannelConfig::CHANNEL_ID = options.channel;
  options.native.Apply();
  if (options.adapter) Launcher::Channel::Init();
  if (options.entryObject) {
    engine::SceneObject& entry = engine::SceneObject::Create("MainBehaviour");
    entry_ = &entry.Add<MessageRecorder>();
    Launcher::LauncherMain::s_MainBhvObj = &entry;
  }
  engine::SceneObject& launcher = engine::SceneObject::Create("Launcher");
  // The recorder sits on the same object as the router and is added first, so it is in place
  // before the router exists.
  yijie_ = &launcher.Add<MessageRecorder>();
  port_ = &launcher.Add<ChannelPort>();
}

BridgeScene::~BridgeScene() {
  // The static reference is cleared while the object still exists, so it does not outlast the
  // scene.
  Launcher::LauncherMain::s_MainBhvObj.Reset();
  scene_.reset();
  Launcher::ChannelConfig::CHANNEL_ID = savedChannel_;
}

std::vector<std::string> BridgeScene::EntryGot() const { return entry_ ? entry_->got : std::vector<std::string>{}; }

std::vector<std::string> BridgeScene::CallLines() {
  std::vector<std::string> lines;
  for (const auto& call : engine::native::NativeSide::Calls()) lines.push_back(call.Describe());
  return lines;
}

std::vector<std::string> BridgeScene::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const auto& entry : scene_->Logs().Entries()) {
    if (entry.message.starts_with(prefix)) lines.push_back(entry.message);
  }
  return lines;
}

void BridgeScene::Forget() {
  scene_->Logs().Clear();
  // Gives the native side a default script in place of the case's own, so later steps cannot count
  // on what the options scripted.
  engine::native::NativeSide::Configure(engine::native::NativeSide::Script());
  yijie_->got.clear();
  if (entry_) entry_->got.clear();
}

}  // namespace bridge_testing
