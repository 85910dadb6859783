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
// purchase (complete or pending) is recorded too. The service holds its
// listener by a weak handle: answers still due to a listener that was
// destroyed are dropped, and its controller's purchases start nothing.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"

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
class StoreListener;

// A weak handle to a listener: the scene object that is the listener, and
// the listener it is; Get() is nullptr once that object was destroyed.
class ListenerRef {
 public:
  ListenerRef() = default;
  template <class Listener>
    requires std::derived_from<Listener, Object> && std::derived_from<Listener, StoreListener>
  explicit ListenerRef(Listener& listener) : object_(static_cast<Object&>(listener)), listener_(&listener) {}
  StoreListener* Get() const { return object_ ? listener_ : nullptr; }

 private:
  Ref<Object> object_;
  StoreListener* listener_ = nullptr;  // followed only while object_ is alive
};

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
  ListenerRef listener_;  // whom its purchases answer
};

class PurchaseService {
 public:
  // Starts the service for `listener`, a scene object or component that is
  // a StoreListener (so that the service can tell when it is gone).
  template <class Listener>
    requires std::derived_from<Listener, Object> && std::derived_from<Listener, StoreListener>
  static void Initialize(Listener& listener, const StoreConfiguration& configuration) {
    Start(ListenerRef(listener), configuration);
  }
  // The listener's answers to processed purchases, "<id> complete" or "<id> pending", in order.
  static std::vector<std::string> Answers();

 private:
  static void Start(ListenerRef listener, const StoreConfiguration& configuration);
};

}  // namespace engine::native
