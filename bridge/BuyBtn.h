// BuyBtn: a purchase button that only logs; its fields are for the scene,
// and nothing reads them. OnBuy is reached by name.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class BuyBtn : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override;
  std::string IapID;
  std::string ObjName;
  std::string FunName;
  std::string ValName;
  void OnBuy();
};
