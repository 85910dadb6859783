// EnterGameComEx: a component with no fields; its first-frame handler is empty; scenes may carry it.
#pragma once

#include "platform/engine/Component.h"

class EnterGameComEx : public engine::Behaviour {
 protected:
  void FirstFrame() override {}  // empty
};
