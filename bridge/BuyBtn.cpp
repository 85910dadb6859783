// The logging purchase button.
#include "bridge/BuyBtn.h"

#include "platform/engine/Log.h"

const engine::ReceiverTable& BuyBtn::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers()).Receive("OnBuy", &BuyBtn::OnBuy);
  return table;
}

void BuyBtn::OnBuy() { engine::Log(" 【App Store】  OnBuy "); }
