// The purchase adapter against the scripted store: initialisation once, a
// retry with the list of that time, buys that start nothing, both failure
// forms, receipts that reach the script call exactly, and a listener that
// is destroyed with answers still due.
#include "bridge/MyIAP.h"

#include <gtest/gtest.h>

#include "bridge/PurchaseTexts.h"
#include "launcher/ScriptTexts.h"
#include "platform/engine/SceneObject.h"
#include "platform/native/NativeSide.h"
#include "tests/testing/TestScene.h"

namespace {

namespace native = engine::native;
using testing_support::TestScene;

// Stands in for the Lua host: reads each call text as the host does.
class ScriptCalls : public engine::Behaviour {
 public:
  // The table links the message name used by the adapter to Call. It is static, so it is built
  // once and shared by all instances.
  const engine::ReceiverTable& Receivers() const override {
    static const auto table = engine::ReceiverTable().Receive("OnCallLuaFunWithArg", &ScriptCalls::Call);
    return table;
  }
  // Both forms are kept: the raw text shows the exact quoting, and the parsed call shows what a
  // host would get out of it.
  void Call(const std::string& js) {
    texts.push_back(js);
    const Launcher::ScriptCall call = Launcher::ReadScriptCall(js);
    calls.push_back(call.fun + "(" + call.arg + ")");
  }
  std::vector<std::string> texts;
  std::vector<std::string> calls;
};

// Builds an answer that comes back as a callback one frame after the request. Tests step three
// frames, which leaves room for it to arrive.
native::NativeAnswer Answer(const std::string& callback, const std::string& record = "{}") {
  native::NativeAnswer a;
  a.afterFrames = 1;
  a.callback = true;
  a.message = callback;
  a.text = record;
  return a;
}

class MyIapTest : public ::testing::Test {
 protected:
  // Sets the answers of the scripted store, keyed by operation. It must run before the calls it is
  // meant to answer.
  void Script(std::map<std::string, std::vector<native::NativeAnswer>> answers) {
    native::NativeScript script;
    script.answers = std::move(answers);
    native::NativeSide::Configure(script);
  }
  // The store calls recorded so far, as lines.
  static std::vector<std::string> StoreCalls() {
    std::vector<std::string> lines;
    for (const auto& call : native::NativeSide::Calls()) {
      // Other native calls are recorded in the same list, so they are filtered out by kind.
      if (call.kind == "store") lines.push_back(call.Describe());
    }
    return lines;
  }
  // The native side is static and outlives the fixture, so the script is reset to keep it from
  // reaching the next test.
  void TearDown() override { native::NativeSide::Configure({}); }

  // The order of these members matters: they are initialised from top to bottom, and objects can
  // be created only once the scene exists. The references below point into the scene and own
  // nothing.
  TestScene scene;
  engine::SceneObject& launcher = engine::SceneObject::Create("Launcher");
  ScriptCalls& lua = launcher.Add<ScriptCalls>();
  MyIAP& iap = launcher.Add<MyIAP>();
};

TEST_F(MyIapTest, ASecondInitialisationRegistersNothingAndABuyIsAnsweredComplete) {
  Script({{"store.Initialize", {Answer("initialized")}},
          {"store.Purchase", {Answer("purchased", R"({"receipt":"r-1"})")}}});
  iap.AddProductId("gems");
  // The duplicate is dropped: the store is later initialised with "gems" listed once.
  iap.AddProductId("gems");
  iap.BuyProduct("gems");  // before the initialisation: nothing starts
  iap.InitializePurchasing();
  scene.Step(3);
  // A set controller is the sign that the initialisation has succeeded. From here on,
  // InitializePurchasing does nothing.
  ASSERT_NE(iap.m_StoreController, nullptr);
  // A product added after the success never reaches the store, because the next initialisation is
  // skipped.
  iap.AddProductId("later");
  iap.InitializePurchasing();
  // An id the store does not know is logged but starts no purchase.
  iap.BuyProduct("unknown");
  iap.BuyProduct("gems");
  scene.Step(3);
  // Two initialisations and three buys come down to one call of each kind.
  EXPECT_EQ(StoreCalls(), (std::vector<std::string>{R"(store purchasing.Initialize("gems"))",
                                                    R"(store purchasing.StartPurchase("gems"))"}));
  EXPECT_EQ(lua.texts, std::vector<std::string>{"{'fun':'BuyYuanbao_OnPurchaseSuccess','arg':'r-1'}"});
  // The purchase has to be answered as complete to the store, besides being passed to the script.
  EXPECT_EQ(native::PurchaseService::Answers(), std::vector<std::string>{"gems complete"});
  // The line is written before the checks, so the early buy that started nothing is counted as
  // well.
  EXPECT_EQ(scene.Logs().Count("IAP BuyProduct() pruductid=gems"), 2);
  EXPECT_EQ(scene.Logs().Count("IAP BuyProduct() pruductid=unknown"), 1);
  EXPECT_EQ(scene.Logs().Count("In-App Purchasing successfully initialized"), 1);
  EXPECT_EQ(scene.Logs().Count("Purchase Complete - Product: gems"), 1);
}

TEST_F(MyIapTest, ARetryAfterAFailureTakesTheListOfThatTimeAndAnEmptyListStillStarts) {
  Script({{"store.Initialize", {Answer("initializeFailed", R"({"reason":"StoreOffline"})")}}});
  // No product has been added yet; the store is still called, with an empty list.
  iap.InitializePurchasing();
  scene.Step(3);
  // The controller stays null after a failure, and that is what lets the later call try again.
  EXPECT_EQ(iap.m_StoreController, nullptr);
  EXPECT_EQ(scene.Logs().Count("Purchasing failed to initialize. Reason: StoreOffline.", engine::LogType::Error), 1);
  iap.AddProductId("a");
  iap.AddProductId("b");
  iap.InitializePurchasing();
  EXPECT_EQ(StoreCalls(),
            (std::vector<std::string>{"store purchasing.Initialize()", R"(store purchasing.Initialize("a", "b"))"}));
  // The form with details is called directly, since the scripted store's answer above took the
  // form without them.
  iap.OnInitializeFailed(native::StartFailure::AppNotKnown, "no such app");
  EXPECT_EQ(scene.Logs().Count("Purchasing failed to initialize. Reason: AppNotKnown. More details: no such app"), 1);
}

TEST_F(MyIapTest, BothFailureFormsSendTheSameTextAndGoOnFailSendsBeforeItLogs) {
  // The key "store.Purchase.gems" narrows the answer to one product, whereas "store.Purchase" in
  // other tests names none.
  Script({{"store.Initialize", {Answer("initialized")}},
          {"store.Purchase.gems", {Answer("purchaseFailed", R"({"reason":"PaymentRefused"})")}}});
  iap.AddProductId("gems");
  iap.InitializePurchasing();
  scene.Step(3);
  iap.BuyProduct("gems");
  scene.Step(3);
  // The scripted refusal above came through the form with a bare reason. This direct call covers
  // the form with a description, and GoOnFail below gives the third message.
  iap.OnPurchaseFailed(native::StoreProduct{"gems", native::ProductKind::Consumable, ""},
                       MyIAP::PurchaseFailureDescription{native::PurchaseFailure::CancelledByUser, "closed"});
  // The count is taken before the call to show that GoOnFail adds exactly one entry, its own line.
  const std::size_t before = scene.Logs().Entries().size();
  iap.GoOnFail();
  const std::string fail = "{'fun':'BuyYuanbao_OnPurchaseFail','arg':'xx'}";
  EXPECT_EQ(lua.texts, (std::vector<std::string>{fail, fail, fail}));
  EXPECT_EQ(scene.Logs().Count("Purchase failed - Product: 'gems', PurchaseFailureReason: PaymentRefused"), 1);
  EXPECT_EQ(scene.Logs().Count("Purchase failed - Product: 'gems', Purchase failure reason: CancelledByUser, "
                               "Purchase failure details: closed"),
            1);
  EXPECT_EQ(scene.Logs().Entries().back().message, "[KXE App Store] GoOnFail");
  EXPECT_EQ(scene.Logs().Entries().size(), before + 1);
}

TEST_F(MyIapTest, AListenerDestroyedWithAnAnswerDueGetsNoneAndItsControllerStartsNothing) {
  Script({{"store.Initialize", {Answer("initialized")}},
          {"store.Purchase", {Answer("purchased", R"({"receipt":"r-1"})")}}});
  // The listener gets an object of its own, so that it can be destroyed while the fixture's
  // launcher stays.
  engine::SceneObject& shop = engine::SceneObject::Create("Shop");
  ScriptCalls& shopLua = shop.Add<ScriptCalls>();
  MyIAP& gone = shop.Add<MyIAP>();
  gone.AddProductId("gems");
  gone.InitializePurchasing();
  scene.Step(3);
  ASSERT_NE(gone.m_StoreController, nullptr);
  // The reference has to be taken now, because `gone` may no longer be used once its object is
  // destroyed.
  native::StoreController& controller = *gone.m_StoreController;  // the service keeps it for the run
  gone.BuyProduct("gems");  // answered two frames on, after the object is gone
  EXPECT_TRUE(shopLua.texts.empty());
  engine::SceneObject::Destroy(shop);
  // These frames take the run past the moment when the purchase answer falls due.
  scene.Step(3);
  // A purchase on the controller of a destroyed listener must add no store call, so the list below
  // still shows the single earlier one.
  controller.StartPurchase(*controller.FindProduct("gems"));
  EXPECT_EQ(StoreCalls(), (std::vector<std::string>{R"(store purchasing.Initialize("gems"))",
                                                    R"(store purchasing.StartPurchase("gems"))"}));
  EXPECT_EQ(scene.Logs().Count("Purchase Complete - Product: gems"), 0);
  // With no listener to take the purchase, it is not marked as complete.
  EXPECT_TRUE(native::PurchaseService::Answers().empty());
}

TEST_F(MyIapTest, ReceiptsReachTheScriptFunctionIntact) {
  // These are characters that matter inside a single-quoted script text: quotes, backslash, line
  // feed, multi-byte characters and a text that looks like the end of the argument. The explicit
  // length 5 keeps the part after the NUL; without it the string would end at "nul".
  const std::string receipts[] = {"plain-receipt", "it's", "a\\b", "line\nfeed", "é 中 😀",
                                  "'}, 'fun':'Other", "\"double\"", std::string("nul\0x", 5)};
  for (const std::string& receipt : receipts) {
    // Cleared in each round so that the comparison sees one call only.
    lua.calls.clear();
    iap.GoOnSuccess(receipt);
    // Reading the text back must give the receipt byte for byte, whatever was escaped on the way.
    EXPECT_EQ(lua.calls, std::vector<std::string>{"BuyYuanbao_OnPurchaseSuccess(" + receipt + ")"}) << receipt;
  }
  EXPECT_EQ(PurchaseSuccessText("plain-receipt"), "{'fun':'BuyYuanbao_OnPurchaseSuccess','arg':'plain-receipt'}");
  EXPECT_EQ(PurchaseSuccessText("it's"), "{'fun':'BuyYuanbao_OnPurchaseSuccess','arg':'it\\u0027s'}");
  EXPECT_EQ(scene.Logs().Count("[KXE App Store]>>  GoOnSuccess it's"), 1);
}

}  // namespace
