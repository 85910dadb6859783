// The agreement pages.
#include "bridge/Agreement.h"

#include <optional>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Log.h"

namespace {

void OpenPage(const char* key) {
  const std::optional<std::string> site = engine::Application::Switch("agreementSite");
  if (!site || site->empty()) {
    engine::LogError(engine::ErrorText("BRIDGE", "Agreement", "no page address: the run setting \"agreementSite\" is not set"));
    return;
  }
  engine::Application::OpenUrl(*site + "/#/pages/agreement/agreement?key=" + key);
}

}  // namespace

const engine::ReceiverTable& Agreement::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers())
                                .Receive("ShowPrivacy", &Agreement::ShowPrivacy)
                                .Receive("ShowUserAgreement", &Agreement::ShowUserAgreement);
  return table;
}

void Agreement::ShowPrivacy() { OpenPage("privacy"); }
void Agreement::ShowUserAgreement() { OpenPage("user"); }
