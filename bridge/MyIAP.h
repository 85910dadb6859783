// MyIAP: sells the game's consumable products through the app store's
// purchase service. The game code lists the product ids, starts the service
// and asks for purchases; each outcome goes to the Lua scripts as the
// message "OnCallLuaFunWithArg" to its own object (the Lua host's). A native
// store plug-in may report outcomes by "GoOnSuccess" and "GoOnFail".
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/native/PurchaseService.h"

class MyIAP : public engine::Behaviour, public engine::native::StoreListener {
 public:
  // A purchase failure's description: its reason and the store's message.
  struct PurchaseFailureDescription {
    engine::native::PurchaseFailure reason = engine::native::PurchaseFailure::Unknown;
    std::string message;
  };

  const engine::ReceiverTable& Receivers() const override;

  std::vector<std::string> ProductIdList;
  engine::native::StoreController* m_StoreController = nullptr;

  void ClearProductIdList();
  void AddProductId(const std::string& pruductid);
  void InitializePurchasing();
  void BuyProduct(const std::string& pruductid);

  // The listener's callbacks.
  void OnInitializeFailed(engine::native::StartFailure reason) override;
  engine::native::PurchaseAnswer ProcessPurchase(const engine::native::PurchaseEvent& event) override;
  void OnPurchaseFailed(const engine::native::StoreProduct& product, engine::native::PurchaseFailure reason) override;
  void OnInitialized(engine::native::StoreController& controller, const void* extensions) override;
  // The failure forms with a message.
  void OnInitializeFailed(engine::native::StartFailure reason, const std::string& message);
  void OnPurchaseFailed(const engine::native::StoreProduct& product, const PurchaseFailureDescription& description);

  // The native store plug-in's messages.
  void GoOnSuccess(const std::string& receipt);
  void GoOnFail();

 private:
  void Send(const std::string& text);
};
