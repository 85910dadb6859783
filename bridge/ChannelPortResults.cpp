// The router's receiving side: the result relays to the game's entry
// object, the publisher's value holders and the two TapTap tests.
#include "bridge/ChannelPort.h"
#include "bridge/EntryMessages.h"
#include "bridge/LoginText.h"
#include "launcher/ChannelConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/native/JavaClass.h"
#include "platform/native/NativeSide.h"
#include "platform/ui/Text.h"

namespace {

constexpr const char* kTaptapMedia = "M145776";

// Logs the result under the relay's name, then passes it on unchanged as `message`.
void Relay(const char* relay, const char* message, const std::string& text) {
  engine::Log(std::string("[KXE] ") + relay + " " + text);
  bridge::SendToEntry(message, text);
}

// Logs the value under the setter's name, then, on "jxun" only, stores it
// as the text of the holder object `name`.
void Hold(const char* setter, const char* name, const std::string& value) {
  engine::Log(std::string("[KXE] ") + setter + " " + value);
  if (Launcher::ChannelConfig::CHANNEL_ID != "jxun") return;
  engine::SceneObject* holder = engine::SceneObject::Find(name);
  if (!holder || holder->Name() != name) {
    holder = &engine::SceneObject::Create(name);
    holder->Add<engine::Text>().SetEnabled(false);
  }
  if (engine::Text* text = holder->Get<engine::Text>()) text->text = value;
}

}  // namespace

void ChannelPort::OnLoginResult(const std::string& resultInfor) {
  // The log shows no login token; the game gets the text unchanged.
  engine::Log("[KXE] OnLoginResult " + bridge::MaskedLoginResult(resultInfor));
  bridge::SendToEntry("OnMessageLoginResult", resultInfor);
}

void ChannelPort::OnLoginOutResult(const std::string& resultInfor) {
  Relay("OnLoginOutResult", "OnMessageLoginOutResult", resultInfor);
}

void ChannelPort::OnPayResult(const std::string& resultInfor) { Relay("OnPayResult", "OnMessagePayResult", resultInfor); }

void ChannelPort::OnJiaoxunMicroCommunityResult(const std::string& resultInfor) {
  Relay("OnJiaoxunMicroCommunityResult", "OnJiaoxunMicroCommunityResult", resultInfor);
}

void ChannelPort::OnJiaoxunTaptapCommunityResult(const std::string& resultInfor) {
  Relay("OnJiaoxunTaptapCommunityResult", "OnJiaoxunTaptapCommunityResult", resultInfor);
}

void ChannelPort::OnJiaoxunSdkStartFuncResult(const std::string& resultInfor) {
  Relay("OnJiaoxunSdkStartFuncResult", "OnJiaoxunSdkStartFuncResult", resultInfor);
}

void ChannelPort::OnJiaoxunChannelNo(const std::string& value) { Hold("OnJiaoxunChannelNo", "JiaoxunChannelNo", value); }

void ChannelPort::OnJiaoxunMedia(const std::string& value) { Hold("OnJiaoxunMedia", "OnJiaoxunMedia", value); }

void ChannelPort::OnJiaoxunSdkExit(const std::string& value) { Hold("OnJiaoxunSdkExit", "OnJiaoxunSdkExit", value); }

bool ChannelPort::HasTaptapApp() {
  try {
    const engine::native::JavaObject activity =
        engine::native::JavaClass(engine::native::NativeSide::Script().playerActivityClass).GetStatic("currentActivity");
    const engine::native::JavaObject manager = activity.Call("packageManager");
    return !manager.Call("packageInfo", {std::string("com.taptap"), 0}).IsNull();
  } catch (const std::exception&) {
    return false;  // not installed, or the bridge could not ask
  }
}

bool ChannelPort::IsTaptapChannel() {
  const std::string& code = Launcher::ChannelConfig::CHANNEL_ID;
  if (code != "jxun") return code == "taptap";
  engine::SceneObject* holder = engine::SceneObject::Find("OnJiaoxunMedia");
  const engine::Text* text = holder && holder->Name() == "OnJiaoxunMedia" ? holder->Get<engine::Text>() : nullptr;
  return text && text->text == kTaptapMedia;
}
