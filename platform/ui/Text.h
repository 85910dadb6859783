// Text: a UI node's line of text (UTF-8).
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

class Text : public Behaviour {
 public:
  std::string text;
};

}  // namespace engine
