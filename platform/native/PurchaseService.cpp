// The purchase service: requests go to the scripted native side, whose
// answers are delivered to the listener in the PurchaseAnswers pass, just
// after the native messages of the frame.
#include "platform/native/PurchaseService.h"

#include <algorithm>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/native/NativeSide.h"

namespace engine::native {
namespace {

struct Due {
  int frame = 0;
  ListenerRef listener;
  std::shared_ptr<StoreController> controller;  // for an initialisation
  StoreProduct product;                           // for a purchase
  NativeAnswer answer;
};

// The run's pending answers, delivered in their pass.
class PurchaseAnswers final : public PassService {
 public:
  explicit PurchaseAnswers(Engine& engine) : PassService(engine, FramePass::PurchaseAnswers) {}

  std::vector<Due> due;
  std::vector<std::shared_ptr<StoreController>> controllers;  // alive for the run
  std::vector<std::string> answers;                           // the listener's, in order

 private:
  void RunPass() override;  // delivers the answers due
};

PurchaseAnswers& Pending() { return Engine::Current().Service<PurchaseAnswers>(); }

std::string Member(const NativeAnswer& answer, const char* name) {
  const json::NodePtr record = json::Parse(answer.text.empty() ? "{}" : answer.text);
  const json::NodePtr value = record->IsObject() ? record->Find(name) : nullptr;
  return value && value->IsString() ? value->AsString() : "";
}

template <class Reason, std::size_t N>
Reason ReasonNamed(const std::string& name, const Reason (&all)[N], Reason fallback) {
  for (Reason r : all) {
    if (ToString(r) == name) return r;
  }
  if (!name.empty()) LogWarning("STORE: unknown reason \"" + name + "\"; " + std::string(ToString(fallback)) + " given");
  return fallback;
}

void DeliverOne(const Due& d) {
  StoreListener* listener = d.listener.Get();
  if (!listener) return;  // it was destroyed: its answers are dropped
  const std::string& kind = d.answer.message;
  if (kind == "initialized") {
    listener->OnInitialized(*d.controller, nullptr);
  } else if (kind == "initializeFailed") {
    constexpr StartFailure all[] = {StartFailure::StoreOffline, StartFailure::NoProductsOffered, StartFailure::AppNotKnown};
    listener->OnInitializeFailed(ReasonNamed(Member(d.answer, "reason"), all, StartFailure::StoreOffline));
  } else if (kind == "purchased") {
    StoreProduct product = d.product;
    product.receipt = Member(d.answer, "receipt");
    const PurchaseAnswer answer = listener->ProcessPurchase({product});
    Pending().answers.push_back(product.id + (answer == PurchaseAnswer::Complete ? " complete" : " pending"));
  } else if (kind == "purchaseFailed") {
    constexpr PurchaseFailure all[] = {PurchaseFailure::StoreOffline,    PurchaseFailure::ProductNotOffered,
                                       PurchaseFailure::CancelledByUser, PurchaseFailure::PaymentRefused,
                                       PurchaseFailure::AlreadyInProgress, PurchaseFailure::Unknown};
    listener->OnPurchaseFailed(d.product, ReasonNamed(Member(d.answer, "reason"), all, PurchaseFailure::Unknown));
  } else {
    LogError("STORE: the scripted answer \"" + kind + "\" is not a store callback");
  }
}

void PurchaseAnswers::RunPass() {
  const int frame = NativeSide::Frame();
  std::vector<Due> now;
  std::erase_if(due, [&](Due& d) {
    if (d.frame > frame) return false;
    now.push_back(std::move(d));
    return true;
  });
  for (const Due& d : now) {
    try {
      DeliverOne(d);
    } catch (const std::exception& e) {
      LogException(e, "a store callback");
    }
  }
}

// Records the request and schedules the script's answers to it.
void Request(NativeCall call, const std::vector<std::string>& operations, Due base) {
  NativeSide::Record(std::move(call), "");
  for (const std::string& operation : operations) {
    const auto& answers = NativeSide::Script().answers;
    const auto it = answers.find(operation);
    if (it == answers.end()) continue;
    for (const NativeAnswer& answer : it->second) {
      Due d = base;
      d.frame = NativeSide::Frame() + answer.afterFrames + 1;
      d.answer = answer;
      Pending().due.push_back(std::move(d));
    }
    return;
  }
}

}  // namespace

std::string_view ToString(StartFailure reason) {
  switch (reason) {
    case StartFailure::StoreOffline: return "StoreOffline";
    case StartFailure::NoProductsOffered: return "NoProductsOffered";
    case StartFailure::AppNotKnown: return "AppNotKnown";
  }
  return "StoreOffline";
}

std::string_view ToString(PurchaseFailure reason) {
  switch (reason) {
    case PurchaseFailure::StoreOffline: return "StoreOffline";
    case PurchaseFailure::ProductNotOffered: return "ProductNotOffered";
    case PurchaseFailure::CancelledByUser: return "CancelledByUser";
    case PurchaseFailure::PaymentRefused: return "PaymentRefused";
    case PurchaseFailure::AlreadyInProgress: return "AlreadyInProgress";
    case PurchaseFailure::Unknown: return "Unknown";
  }
  return "Unknown";
}

StoreConfiguration StoreConfiguration::OnStandardModule() { return {}; }

void StoreConfiguration::AddProduct(const std::string& id, ProductKind kind) {
  const bool known = std::any_of(products_.begin(), products_.end(), [&](const StoreProduct& p) { return p.id == id; });
  if (!known) products_.push_back({id, kind, ""});
}

const StoreProduct* StoreController::FindProduct(std::string_view id) const {
  for (const StoreProduct& p : products_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

void StoreController::StartPurchase(const StoreProduct& product) {
  if (!listener_.Get()) return;  // its listener went away
  Request({"store", "purchasing", "StartPurchase", {product.id}},
          {"store.Purchase." + product.id, "store.Purchase"}, Due{0, listener_, nullptr, product, {}});
}

void PurchaseService::Start(ListenerRef listener, const StoreConfiguration& configuration) {
  std::vector<std::string> ids;
  for (const StoreProduct& p : configuration.Products()) ids.push_back(p.id);
  auto controller = std::make_shared<StoreController>(configuration.Products());
  controller->listener_ = listener;
  Pending().controllers.push_back(controller);
  Request({"store", "purchasing", "Initialize", ids}, {"store.Initialize"}, Due{0, listener, controller, {}, {}});
}

std::vector<std::string> PurchaseService::Answers() {
  PurchaseAnswers* pending = Engine::FindCurrentService<PurchaseAnswers>();
  return pending ? pending->answers : std::vector<std::string>{};
}

}  // namespace engine::native
