// The aggregator adapter: its creation and channel information, the order
// and role records built from the game's JSON with their failures, the
// SDK's callbacks and what reaches the game, and the account switch on
// every route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/Channel.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"
#include "platform/native/NativeMessages.h"
#include "platform/native/NativeSide.h"
#include "platform/ui/Text.h"
#include "tests/bridge/BridgeScene.h"

namespace {

using bridge_testing::BridgeOptions;
using bridge_testing::BridgeScene;
using engine::LogType;
using engine::SceneObject;
using Launcher::Channel;

// Strings and numbers are mixed on purpose: lv and ladder are JSON numbers, yet the SDK record
// built from them holds "12" and "9001" as strings. The state "enterServer" makes the adapter
// report through ServerEntered, which is where the tests look for this role.
constexpr const char* kRole =
    R"({"yuanbao":"100","playerid":"p-7","lv":12,"name":"Ann","createtimetick":"1700000000","sex":"f","ladder":9001,"state":"enterServer"})";

// The price is pasted in as raw JSON, so the caller chooses its kind: 6.8 gives a number,
// "\"six\"" a string, null a null and [6] an array.
std::string Order(const std::string& price) {
  return R"({"buyItemIdString":"gem60","productName":"Gems","productDesc":"60 gems","extReserved":"x=1","price":)" +
         price + R"(,"notifyUrl":"https://pay.example/notify","requestId":"r-1"})";
}

// The argument `index` of the last recorded call named `operation`, as JSON.
engine::json::NodePtr LastArgument(const std::string& operation, std::size_t index) {
  // The list is held in a local so that rbegin and rend below belong to the same container.
  const auto calls = engine::native::NativeSide::Calls();
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    // Arguments are recorded as text, so the wanted one is parsed back into a node. Searching from
    // the end gives the newest call when an operation ran several times.
    if (it->name == operation) return engine::json::Parse(it->args.at(index));
  }
  // ADD_FAILURE marks the test as failed without leaving it, so a null node is returned to let the
  // caller carry on.
  ADD_FAILURE() << "no call " << operation;
  return engine::json::MakeNull();
}

int CountCalls(const std::string& operation) {
  int count = 0;
  // The comparison yields 0 or 1, which is added straight to the count.
  for (const auto& call : engine::native::NativeSide::Calls()) count += call.name == operation;
  return count;
}

TEST(ChannelTest, InitMakesOneSdkObjectThatStartsTheSdkAndWritesTheChannelInformation) {
  BridgeOptions options;
  options.native.ChannelType(12).ParentChannelType("parent-3").DeviceId("dev-9").UseSdkExitWindow(true);
  BridgeScene bridge(options);
  Channel::Init();  // a live adapter exists: nothing more
  int sdkObjects = 0;
  // Counting by name over the entire scene is needed because Find hands back a single object and
  // would hide a second "SDK".
  bridge.Scene().GetEngine().GetScene().ForEach([&](SceneObject& o) { sdkObjects += o.Name() == "SDK"; });
  EXPECT_EQ(sdkObjects, 1);
  const engine::Text* info = SceneObject::Find("SDK")->Get<engine::Text>();
  ASSERT_NE(info, nullptr);
  // The Text component serves as a data holder that the game reads; it is disabled so that the
  // JSON is not drawn.
  EXPECT_FALSE(info->IsEnabled());
  // The whole text is compared, so the key order and the spelling of "UseSDkExitWindow" are part
  // of what the game relies on.
  EXPECT_EQ(info->text, R"({"UseSDkExitWindow":true,"ParentChannelType":"parent-3","ChannelType":12,"DeviceId":"dev-9"})");
  // Only the first six calls are compared, which leaves later calls of the start open. Their order
  // matters: the SDK is initialised, then given the object name for its callbacks, and only then
  // asked for the four values of the channel information.
  const auto calls = BridgeScene::CallLines();
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6),
            (std::vector<std::string>{"sdk aggregator.Initialize()", "sdk aggregator.SetListener(\"SDK\")",
                                      "sdk aggregator.UsesOwnExitDialog()", "sdk aggregator.ParentChannelType()",
                                      "sdk aggregator.ChannelType()", "sdk aggregator.DeviceId()"}));
}

TEST(ChannelTest, AWakeUpOnAnObjectWithATextKeepsItsChannelInformation) {
  BridgeOptions options;
  // The scene must not make its own adapter here, because the test has to put the Text on the
  // "SDK" object before the Channel wakes up.
  options.adapter = false;
  BridgeScene bridge(options);
  SceneObject& sdk = SceneObject::Create("SDK");
  sdk.Add<engine::Text>().text = "kept";
  // Forgetting what was recorded lets the call list below start with the wake-up itself.
  bridge.Forget();
  sdk.Add<Channel>();
  // With a Text already present, neither the wake-up nor this call asks the SDK for its four
  // values, so the list below ends after SetListener.
  Channel::GetChannelInfo();  // the launcher's channel reset
  EXPECT_EQ(sdk.Get<engine::Text>()->text, "kept");
  EXPECT_EQ(BridgeScene::CallLines(),
            (std::vector<std::string>{"sdk aggregator.Initialize()", "sdk aggregator.SetListener(\"SDK\")"}));
}

TEST(ChannelTest, RoleThenPayReachTheSdkWithTheirRecords) {
  BridgeScene bridge;
  bridge.Port().OnCmdSetPlayerData(kRole);
  const auto role = LastArgument("ServerEntered", 0);
  // Seven fields come from the game's JSON, for example yuanbao to roleBalance, playerid to roleId
  // and ladder to rolePower. The others are fixed fillers such as "1" and "无", and every value is
  // a string.
  EXPECT_EQ(engine::json::Write(role),
            R"({"serverName":"青禾服务器","serverId":"1","roleName":"Ann","roleId":"p-7","roleBalance":"100","vipLevel":"1",)"
            R"("roleLevel":"12","partyName":"无","roleCreateTime":"1700000000","profession":"无","roleGender":"f",)"
            R"("rolePower":"9001","partyId":"1","professionId":"1","partyRoleId":"1","partyRoleName":"无","friendList":"无"})");
  // The price passes through a float before it is widened to a double. 6.8 has no exact float, so
  // it arrives as 6.800000190734863, while 648 is exact and stays 648.
  struct PriceCase {
    const char* price;
    double expected;
  };
  // The third case sends the price as a JSON string and must give the same number as the first.
  for (const PriceCase& c : {PriceCase{"6.8", 6.800000190734863}, PriceCase{"648", 648.0}, PriceCase{"\"6.8\"", 6.800000190734863}}) {
    SCOPED_TRACE(c.price);
    bridge.Port().OnCmdPay(Order(c.price));
    const auto order = LastArgument("Pay", 0);
    EXPECT_EQ(order->Get("price")->AsDouble(), c.expected);
    // The count is fixed at 1, so the amount equals the price.
    EXPECT_EQ(order->Get("amount")->AsDouble(), c.expected);
    // The second argument of Pay is the role record kept from OnCmdSetPlayerData, which is why
    // role data has to be sent before a pay.
    EXPECT_EQ(engine::json::Write(LastArgument("Pay", 1)), engine::json::Write(role));
  }
  // The last pay was the one with the quoted price, so this also shows that a string price is
  // written to the SDK as a number.
  const auto order = LastArgument("Pay", 0);
  EXPECT_EQ(engine::json::Write(order),
            R"({"goodsId":"gem60","goodsName":"Gems","goodsDescription":"60 gems","quantityWord":"个","gameOrderId":"r-1",)"
            R"("callbackAddress":"https://pay.example/notify","extraParameters":"x=1","price":6.800000190734863,)"
            R"("amount":6.800000190734863,"count":1})");
  // Three pays ran, but the route line repeats the order as it came in. The quoted 6.8 and the 648
  // give different lines, so this one occurs once.
  EXPECT_EQ(bridge.Scene().Logs().Count("[KXE] OnCmdPay " + Order("6.8")), 1);
  EXPECT_EQ(bridge.Scene().Logs().Count("Channel.OnCmdPay "), 3);
}

TEST(ChannelTest, AFailedPayWritesItsErrorLineAndStartsNoPayment) {
  struct Case {
    const char* what;
    std::string order;
    bool withRole;
    const char* message;
  };
  // The first order is valid, so only the absent role can stop it. 1e39 is a finite double but
  // exceeds the largest float, about 3.4e38, and is therefore refused like a text that is no
  // number. A null value is reported in the same words as a missing key.
  const std::vector<Case> cases = {
      {"no role data yet", Order("6"), false, "no role data was sent before the pay"},
      {"not JSON", "{price:", true, "JSON: cannot parse"},
      {"a missing key", R"({"price":6})", true, "the key \"buyItemIdString\" is missing or null"},
      {"a null key", Order("null"), true, "the key \"price\" is missing or null"},
      {"a price that is no number", Order("\"six\""), true, "\"price\" is not a finite number: six"},
      {"a price beyond a float", Order("1e39"), true, "\"price\" is not a finite number: 1e+39"},
      {"a price of another kind", Order("[6]"), true, "\"price\" is not a finite number: [6]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case keeps the role data of one case from reaching the next.
    BridgeScene bridge;
    if (c.withRole) bridge.Port().OnCmdSetPlayerData(kRole);
    bridge.Port().OnCmdPay(c.order);
    EXPECT_EQ(CountCalls("Pay"), 0);
    const auto errors = bridge.LinesStartingWith("Channel.OnCmdPay() 错误. ");
    // The fatal form is needed because errors[0] is read next. The failure must also be logged
    // once, not once per layer.
    ASSERT_EQ(errors.size(), 1u) << bridge.Scene().Logs().Dump();
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

// Once the JSON parses, the new record has replaced the previous one: a
// missing key leaves the fields before it filled and the rest unset.
TEST(ChannelTest, RoleDataFailuresLeaveThePartlyFilledNewRecord) {
  // The fields are read in a fixed order, and that order decides how much of the new record is
  // filled when one of them is missing.
  struct Case {
    const char* what;
    std::string role;
    bool replaces;  // the new record replaced the previous one
    const char* error;  // nullptr: none
    // An empty string means that the level was never reached, while nullptr means that the level
    // is not checked.
    const char* level;  // the pay's role level
  };
  // In "a missing key" yuanbao and playerid are stored before lv fails, so the pay shows roleId
  // "new" and an empty level. In "a null key" lv is already stored when name fails, so the level
  // is "1". A state that matches none of the known words, in exact letter case, sends no event and
  // logs no error.
  const std::vector<Case> cases = {
      {"not JSON", "{", false, "JSON: cannot parse", nullptr},
      {"a missing key", R"({"yuanbao":"1","playerid":"new"})", true, "the key \"lv\" is missing or null", ""},
      {"a null key", R"({"yuanbao":"1","playerid":"new","lv":1,"name":null})", true,
       "the key \"name\" is missing or null", "1"},
      {"no state", R"({"yuanbao":"1","playerid":"new","lv":1,"name":"n","createtimetick":"0","sex":"m","ladder":"0"})",
       true, "the key \"state\" is missing or null", "1"},
      {"a state in other letter case",
       R"({"yuanbao":"1","playerid":"new","lv":1,"name":"n","createtimetick":"0","sex":"m","ladder":"0","state":"LevelUp"})",
       true, nullptr, "1"},
      {"an unknown state",
       R"({"yuanbao":"1","playerid":"new","lv":1,"name":"n","createtimetick":"0","sex":"m","ladder":"0","state":7})", true,
       nullptr, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BridgeScene bridge;
    // A complete role goes in first, so that a kept record ("p-7") can be told from a replaced one
    // ("new").
    bridge.Port().OnCmdSetPlayerData(kRole);
    // This drops the ServerEntered call of the first role, which would otherwise spoil the zero
    // count below.
    bridge.Forget();
    bridge.Port().OnCmdSetPlayerData(c.role);
    EXPECT_EQ(CountCalls("RoleCreated") + CountCalls("ServerEntered") + CountCalls("LevelUp"), 0);
    const auto errors = bridge.LinesStartingWith("Channel.OnCmdSetPlayerData() error: ");
    ASSERT_EQ(errors.size(), c.error ? 1u : 0u) << bridge.Scene().Logs().Dump();
    if (c.error) {
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
    // The stored record cannot be read directly, so a pay is used to bring it out. It also shows
    // that a partly filled record does not stop a payment.
    bridge.Port().OnCmdPay(Order("1"));
    EXPECT_EQ(LastArgument("Pay", 1)->Get("roleId")->AsString(), c.replaces ? "new" : "p-7");
    if (c.level) {
      EXPECT_EQ(LastArgument("Pay", 1)->Get("roleLevel")->AsString(), c.level);
    }
  }
}

TEST(ChannelTest, EachStateSendsItsRoleEvent) {
  BridgeScene bridge;
  auto role = engine::json::Parse(kRole);
  role->Set("name", engine::json::Parse(R"({"nick":"A"})"));  // not a string: its compact JSON text
  for (const auto& [state, event] : std::vector<std::pair<const char*, const char*>>{
           {"createRole", "RoleCreated"}, {"enterServer", "ServerEntered"}, {"levelUp", "LevelUp"}}) {
    // Only the state changes between the rounds, so the event must follow from the state alone.
    role->Set("state", engine::json::MakeString(state));
    bridge.Port().OnCmdSetPlayerData(engine::json::Write(role));
    // The calls are not forgotten between rounds, so a count of 1 also shows that no earlier state
    // sent this event.
    EXPECT_EQ(CountCalls(event), 1) << state;
    EXPECT_EQ(LastArgument(event, 0)->Get("roleName")->AsString(), R"({"nick":"A"})");
  }
}

// The callbacks, each with a payload, its log line and level, and what the game gets.
TEST(ChannelTest, EachCallbackLogsAndPassesItsResultOn) {
  struct Case {
    const char* callback;
    const char* payload;
    const char* line;
    LogType level;
    // The messages the game's entry object is expected to receive, written as method(argument);
    // empty when the callback is only logged.
    std::vector<std::string> game;
  };
  // Absent login fields become empty strings, as in the second login case. The channelType '12' is
  // not in the payload; it comes from the native side configured below. A cancelled payment
  // reaches the game as "false", just like a failed one, and OnFunctionCallFailed is logged at the
  // ordinary level.
  const std::vector<Case> cases = {
      {"OnInitSuccess", "", "SDK OnInitSuccess! ", LogType::Log, {}},
      {"OnInitFailed", R"({"message":"no network"})", "SDK OnInitFailed! no network", LogType::Error, {}},
      {"OnLoginSuccess", R"({"userId":"u1","userName":"Ann","token":"t0"})", "SDK OnLoginSuccess! ", LogType::Log,
       {"OnMessageLoginResult({'uid':'u1','token':'t0','userName':'Ann','channelType':'12'})"}},
      {"OnLoginSuccess", R"({"userId":"u1"})", "SDK OnLoginSuccess! ", LogType::Log,
       {"OnMessageLoginResult({'uid':'u1','token':'','userName':'','channelType':'12'})"}},
      {"OnSwitchAccountSuccess", R"({"userId":"u2"})", "SDK OnSwitchAccountSuccess! ", LogType::Log,
       {"OnMessageLoginOutResult()"}},
      {"OnLoginFailed", R"({"message":"denied"})", "SDK OnLoginFailed! denied", LogType::Error, {}},
      {"OnLogoutSuccess", "{}", "SDK OnLogoutSuccess! ", LogType::Log, {"OnMessageLoginOutResult()"}},
      {"OnFunctionCallSuccess", R"({"text":"ok=1"})", "SDK OnFunctionCallSuccess!  by callFunction() infos=ok=1",
       LogType::Log, {}},
      {"OnFunctionCallFailed", R"({"text":"bad"})", "SDK OnFunctionCallFailed!  by callFunction() message=bad",
       LogType::Log, {}},
      {"OnPaySuccess", R"({"orderId":"o1"})", "Channel.OnPaySuccess()", LogType::Log,
       {R"(OnMessagePayResult({"result":"true"}))"}},
      {"OnPayFailed", "{}", "Channel.OnPayFailed()", LogType::Log, {R"(OnMessagePayResult({"result":"false"}))"}},
      {"OnPayCancel", "{}", "Channel.OnPayCancel()", LogType::Log, {R"(OnMessagePayResult({"result":"false"}))"}},
      {"OnPrivacyAgree", "", "SDK OnPrivacyAgree! ", LogType::Log, {}},
      {"OnPrivacyRefuse", "", "SDK OnPrivacyRefuse! ", LogType::Log, {}},
  };
  // Before the hand-over there is no entry object to receive messages. The callbacks must still
  // log their line, and the game's message is dropped without a failure.
  for (const bool handedOver : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.callback) + (handedOver ? " after" : " before") + " the hand-over");
      BridgeOptions options;
      options.entryObject = handedOver;
      options.native.ChannelType(12);
      BridgeScene bridge(options);
      bridge.Forget();
      // Callbacks arrive as messages addressed to the object named "SDK" and are delivered by the
      // next Step, not at once.
      engine::native::QueueNativeMessage("SDK", c.callback, c.payload);
      bridge.Scene().Step();
      EXPECT_EQ(bridge.Scene().Logs().Count(c.line, c.level), 1) << bridge.Scene().Logs().Dump();
      EXPECT_EQ(bridge.EntryGot(), handedOver ? c.game : std::vector<std::string>{});
      // None of these callbacks may end the game; that is left to OnExitSuccess.
      EXPECT_FALSE(engine::Application::QuitRequested());
    }
  }
}

TEST(ChannelTest, AConfirmedExitEndsTheGameAndNothingElseDoes) {
  BridgeOptions options;
  // The SDK's answer to Exit is delayed by one frame, which leaves a frame in which the quit is
  // asked for but not yet confirmed.
  options.native.Callback("sdk.Exit", "OnExitSuccess", "{}", 1);
  BridgeScene bridge(options);
  bridge.Port().OnCmdQuit("quick");
  // After this step the answer is still due, so the command alone must not have requested the
  // quit. The second step brings OnExitSuccess, and with it the quit.
  bridge.Scene().Step();
  EXPECT_FALSE(engine::Application::QuitRequested());
  bridge.Scene().Step();
  EXPECT_TRUE(engine::Application::QuitRequested());
  EXPECT_EQ(bridge.Scene().Logs().Count("SDK OnExitSuccess! "), 1);
  // EndGame has to be the last SDK call, made in response to the confirmation.
  EXPECT_EQ(BridgeScene::CallLines().back(), "sdk aggregator.EndGame()");
}

TEST(ChannelTest, SwitchAccountTellsTheGameAtOnceAndAgainWhenTheSdkConfirms) {
  BridgeOptions options;
  options.native.Callback("sdk.Logout", "OnLogoutSuccess");
  BridgeScene bridge(options);
  bridge.Port().OnCmdSwitchAccount();
  bridge.Port().OnCmdSwitchAccount();
  // Both messages are there before any Step, so they come from the command itself and not from the
  // SDK's answer.
  EXPECT_EQ(bridge.EntryGot(), std::vector<std::string>(2, "OnMessageLoginOutResult()"));
  EXPECT_EQ(bridge.Scene().Logs().Count("Channel.OnCmdSwitchAccount"), 2);
  bridge.Scene().Step();
  // Each of the two logouts is confirmed in turn and sends one more message: 2 at once plus 2
  // confirmed makes 4. The game must therefore cope with being told twice per switch.
  EXPECT_EQ(bridge.EntryGot(), std::vector<std::string>(4, "OnMessageLoginOutResult()"));
}

TEST(ChannelTest, WithoutAnAdapterTheAdapterRoutesEndAfterTheirRouteLine) {
  BridgeOptions options;
  options.adapter = false;
  BridgeScene bridge(options);
  bridge.Forget();
  bridge.Port().OnCmdLogin("quick");
  bridge.Port().OnCmdSwitchAccount();
  EXPECT_TRUE(BridgeScene::CallLines().empty());
  // The login writes two route lines and the switch one. The switch takes no argument, so the
  // "quick" in its line is the configured channel.
  EXPECT_EQ(bridge.LinesStartingWith("[KXE]ChannelPort "),
            (std::vector<std::string>{"[KXE]ChannelPort OnCmdLogin ", "[KXE]ChannelPort OnCmdLogin  WIth quick",
                                      "[KXE]ChannelPort OnCmdSwitchAccount  WIth quick"}));
  // The switch tells the game even though no adapter could log out.
  EXPECT_EQ(bridge.EntryGot(), std::vector<std::string>{"OnMessageLoginOutResult()"});
}

TEST(ChannelTest, AMissingActivityClassReachesTheCaller) {
  BridgeOptions options;
  options.channel = "jxun";  // addresses com.hanmojzq.jzq.MainActivity, which this native side lacks
  BridgeScene bridge(options);
  EXPECT_EQ(bridge.Scene().Logs().Count("JAVA: no class [com.hanmojzq.jzq.MainActivity]", LogType::Exception), 1)
      << "the wake-up's init command came from the engine, which logs it";
  // A direct call has no engine frame around it, so the exception comes through to the test.
  EXPECT_THROW(bridge.Port().OnCmdLogin("jxun"), engine::NotFoundError);
  EXPECT_THROW(bridge.Port().OnCmdSwitchAccount(), engine::NotFoundError);
  EXPECT_TRUE(bridge.EntryGot().empty()) << "the switch ended at its failed call";
  // Sent as an engine message, the same failure is caught and logged with the receiver's name
  // instead of being thrown at the sender.
  bridge.Port().Owner().SendMessage("OnCmdQuit", "jxun");
  EXPECT_EQ(bridge.Scene().Logs().Count("JAVA: no class [com.hanmojzq.jzq.MainActivity] (in ChannelPort.OnCmdQuit",
                                        LogType::Exception),
            1)
      << bridge.Scene().Logs().Dump();
}

}  // namespace
