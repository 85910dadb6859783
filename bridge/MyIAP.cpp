// The purchase adapter.
#include "bridge/MyIAP.h"

#include "bridge/PurchaseTexts.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace native = engine::native;

const engine::ReceiverTable& MyIAP::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers())
                                .Receive("GoOnSuccess", &MyIAP::GoOnSuccess)
                                .Receive("GoOnFail", &MyIAP::GoOnFail);
  return table;
}

void MyIAP::ClearProductIdList() { ProductIdList.clear(); }

void MyIAP::AddProductId(const std::string& pruductid) { ProductIdList.push_back(pruductid); }

void MyIAP::InitializePurchasing() {
  if (m_StoreController) return;
  native::StoreConfiguration builder = native::StoreConfiguration::OnStandardModule();
  for (const std::string& id : ProductIdList) builder.AddProduct(id, native::ProductKind::Consumable);
  native::PurchaseService::Initialize(*this, builder);
}

void MyIAP::BuyProduct(const std::string& pruductid) {
  engine::Log("IAP BuyProduct() pruductid=" + pruductid);
  if (!m_StoreController) return;
  const native::StoreProduct* product = m_StoreController->FindProduct(pruductid);
  if (!product) return;
  m_StoreController->StartPurchase(*product);
}

void MyIAP::OnInitialized(native::StoreController& controller, const void* /*extensions*/) {
  engine::Log("In-App Purchasing successfully initialized");
  m_StoreController = &controller;
}

void MyIAP::OnInitializeFailed(native::StartFailure reason) { OnInitializeFailed(reason, ""); }

void MyIAP::OnInitializeFailed(native::StartFailure reason, const std::string& message) {
  std::string line = "Purchasing failed to initialize. Reason: " + std::string(native::ToString(reason)) + ".";
  if (!message.empty()) line += " More details: " + message;
  engine::LogError(line);
}

native::PurchaseAnswer MyIAP::ProcessPurchase(const native::PurchaseEvent& event) {
  engine::Log("Purchase Complete - Product: " + event.product.id);
  Send(PurchaseSuccessText(event.product.receipt));
  return native::PurchaseAnswer::Complete;
}

void MyIAP::OnPurchaseFailed(const native::StoreProduct& product, native::PurchaseFailure reason) {
  engine::LogError("Purchase failed - Product: '" + product.id +
                   "', PurchaseFailureReason: " + std::string(native::ToString(reason)));
  Send(kPurchaseFailText);
}

void MyIAP::OnPurchaseFailed(const native::StoreProduct& product, const PurchaseFailureDescription& description) {
  engine::LogError("Purchase failed - Product: '" + product.id + "'," + " Purchase failure reason: " +
                   std::string(native::ToString(description.reason)) + "," +
                   " Purchase failure details: " + description.message);
  Send(kPurchaseFailText);
}

void MyIAP::GoOnSuccess(const std::string& receipt) {
  engine::Log("[KXE App Store]>>  GoOnSuccess " + receipt);
  Send(PurchaseSuccessText(receipt));
}

void MyIAP::GoOnFail() {
  Send(kPurchaseFailText);
  engine::Log("[KXE App Store] GoOnFail");
}

void MyIAP::Send(const std::string& text) { Owner().SendMessage("OnCallLuaFunWithArg", text); }
