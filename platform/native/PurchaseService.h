// PurchaseService: the app store's in-app purchase service, standing in for
// the store behind the platform. A configuration on the standard store
// module lists consumable products by id (an id added twice is one
// product); initialising with a listener starts the service, and a store
// controller looks products up and starts purchases. Each request is
// recorded as a "store" call on the scripted native side and answered as
// the script says, on a later frame, on the main thread:
//
//   "store.Initialize":        {"callback": "initialized"}
//                              {"callback": "initializeFailed", "record": {"reason": "StoreOffline"}}
//   "store.Purchase.<id>", else "store.Purchase":
//                              {"callback": "purchased", "record": {"receipt": "..."}}
//                              {"callback": "purchaseFailed", "record": {"reason": "PaymentRefused"}}
//
// An unscripted request is only recorded. The listener's answer to a
// purchase (complete or pending) is recorded too. A listener must outlive
// its requests or call PurchaseService::Forget.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::native {

enum class ProductKind { Consumable };

// Why the service could not start.
enum class StartFailure { StoreOffline, NoProductsOffered, AppNotKnown };
// Why a purchase did not go through.
enum class PurchaseFailure { StoreOffline, ProductNotOffered, CancelledByUser, PaymentRefused, AlreadyInProgress, Unknown };

std::string_view ToString(StartFailure reason);
std::string_view ToString(PurchaseFailure reason);

struct StoreProduct {
  std::string id;
  ProductKind kind = ProductKind::Consumable;
  std::string receipt;  // the receipt of the purchase being processed ("" otherwise)
};

class StoreConfiguration {
 public:
  // A configuration on the standard store module.
  static StoreConfiguration OnStandardModule();
  void AddProduct(const std::string& id, ProductKind kind);
  const std::vector<StoreProduct>& Products() const { return products_; }

 private:
  std::vector<StoreProduct> products_;
};

struct PurchaseEvent {
  StoreProduct product;
};

enum class PurchaseAnswer { Complete, Pending };

class StoreController;

// The listener's callbacks, in slot order.
class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitializeFailed(StartFailure reason) = 0;
  virtual PurchaseAnswer ProcessPurchase(const PurchaseEvent& event) = 0;
  virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailure reason) = 0;
  // `extensions` stands for the store's extension provider (none here).
  virtual void OnInitialized(StoreController& controller, const void* extensions) = 0;
};

class StoreController {
 public:
  explicit StoreController(std::vector<StoreProduct> products) : products_(std::move(products)) {}
  // The product with this id among the controller's, or nullptr.
  const StoreProduct* FindProduct(std::string_view id) const;
  // Starts the purchase of one of the controller's products.
  void StartPurchase(const StoreProduct& product);

 private:
  friend class PurchaseService;
  std::vector<StoreProduct> products_;
  StoreListener* listener_ = nullptr;  // whom its purchases answer
};

class PurchaseService {
 public:
  static void Initialize(StoreListener& listener, const StoreConfiguration& configuration);
  // Drops the answers still due to `listener` (it is going away).
  static void Forget(const StoreListener& listener);
  // The listener's answers to processed purchases, "<id> complete" or "<id> pending", in order.
  static std::vector<std::string> Answers();
};

}  // namespace engine::native
