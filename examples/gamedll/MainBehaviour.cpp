// The sample entry component: one log line per hook and per result message.
#include "examples/gamedll/MainBehaviour.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace GameDll {
namespace {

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

void MainBehaviour::OnMessageLoginResult(const std::string& text) { Report("OnMessageLoginResult", text); }
void MainBehaviour::OnMessageLoginOutResult(const std::string& text) { Report("OnMessageLoginOutResult", text); }
void MainBehaviour::OnMessagePayResult(const std::string& text) { Report("OnMessagePayResult", text); }
void MainBehaviour::OnJiaoxunMicroCommunityResult(const std::string& text) {
  Report("OnJiaoxunMicroCommunityResult", text);
}
void MainBehaviour::OnJiaoxunTaptapCommunityResult(const std::string& text) {
  Report("OnJiaoxunTaptapCommunityResult", text);
}
void MainBehaviour::OnJiaoxunSdkStartFuncResult(const std::string& text) {
  Report("OnJiaoxunSdkStartFuncResult", text);
}

void MainBehaviour::Created() { Report("created on", engine::SceneObject::Describe(&Owner())); }

void MainBehaviour::FirstFrame() { Report("first frame on", engine::SceneObject::Describe(&Owner())); }

}  // namespace GameDll
