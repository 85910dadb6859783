// Agreement: opens the privacy page and the user-agreement page in the
// system's browser. Their base address (scheme and host) is the run setting
// "agreementSite"; with none set, nothing opens and the error is logged.
#pragma once

#include "platform/engine/Component.h"

class Agreement : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override;
  void ShowPrivacy();
  void ShowUserAgreement();
};
