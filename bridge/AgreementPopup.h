// AgreementPopup: outside Android, the first start shows the user-agreement
// panel; agreeing stores the consent ("UserAgreed" in the settings store)
// and hides it, declining quits the app. On Android the panel stays hidden
// and the native side reports the consent by "SdkSetUserAgreed". The three
// references are required: one that is not set is logged where it is used.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"

class AgreementPopup : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override;

  engine::Ref<engine::SceneObject> agreementPanel;
  engine::Ref<engine::Button> agreeButton;
  engine::Ref<engine::Button> declineButton;

  void OnAgree();
  void OnDecline();
  // `value`: an optional sign and decimal digits within 32 bits; anything
  // else is a FormatError, nothing stored and the panel left as it was.
  void SdkSetUserAgreed(const std::string& value);
  void ContinueGame();

 protected:
  void FirstFrame() override;

 private:
  void HidePanel();
};
