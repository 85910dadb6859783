// The user-agreement panel.
#include "bridge/AgreementPopup.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/engine/Application.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/settings/SettingsStore.h"

namespace {

constexpr const char* kUserAgreed = "UserAgreed";

// An optional sign, then decimal digits only, within 32 bits.
std::int32_t ParseConsent(const std::string& value) {
  std::string_view text = value;
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);  // from_chars takes "-" only
  const std::string_view digits = !plus && text.starts_with('-') ? text.substr(1) : text;
  std::int32_t parsed = 0;
  const bool onlyDigits =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (!onlyDigits || ec != std::errc() || stop != text.data() + text.size()) {
    throw engine::FormatError(engine::ErrorText("BRIDGE", "AgreementPopup", "the consent value \"" + value +
                                                    "\" is not a decimal integer within 32 bits"));
  }
  return parsed;
}

}  // namespace

const engine::ReceiverTable& AgreementPopup::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers())
                                .Receive("OnAgree", &AgreementPopup::OnAgree)
                                .Receive("OnDecline", &AgreementPopup::OnDecline)
                                .Receive("SdkSetUserAgreed", &AgreementPopup::SdkSetUserAgreed)
                                .Receive("ContinueGame", &AgreementPopup::ContinueGame);
  return table;
}

void AgreementPopup::HidePanel() {
  if (engine::SceneObject* panel = agreementPanel.Get()) {
    panel->Activate(false);
  } else {
    engine::LogError(engine::ErrorText("BRIDGE", engine::SceneObject::Describe(&Owner()),
                                       "AgreementPopup: agreementPanel is not set"));
  }
}

void AgreementPopup::FirstFrame() {
  if (engine::Application::GetPlatform() == engine::Platform::Android) return HidePanel();
  if (engine::SettingsStore::HasKey(kUserAgreed) && !engine::Application::InEditor()) return HidePanel();
  if (!agreementPanel || !agreeButton || !declineButton) {
    engine::LogError(engine::ErrorText("BRIDGE", engine::SceneObject::Describe(&Owner()),
                                       "AgreementPopup: agreementPanel, agreeButton and declineButton must all be set"));
    return;
  }
  agreementPanel->Activate(true);
  const engine::Ref<AgreementPopup> self(this);
  agreeButton->AddHandler([self] {
    if (AgreementPopup* popup = self.Get()) popup->OnAgree();
  });
  declineButton->AddHandler([self] {
    if (AgreementPopup* popup = self.Get()) popup->OnDecline();
  });
}

void AgreementPopup::OnAgree() {
  engine::SettingsStore::SetInt(kUserAgreed, 1);
  engine::SettingsStore::Save();
  HidePanel();
}

void AgreementPopup::OnDecline() { engine::Application::RequestQuit(); }

void AgreementPopup::SdkSetUserAgreed(const std::string& value) {
  engine::SettingsStore::SetInt(kUserAgreed, ParseConsent(value));
  engine::SettingsStore::Save();
  HidePanel();
}

void AgreementPopup::ContinueGame() {}
