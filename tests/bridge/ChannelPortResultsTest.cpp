// The router's receiving side: relays before and after the hand-over, the
// publisher's value holders on "jxun" and elsewhere, the TapTap tests, the
// login text the game reads and the login result the log shows; and the
// web-pay hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/IPay.h"
#include "bridge/LoginText.h"
#include "platform/json/Json.h"
#include "platform/native/NativeMessages.h"
#include "platform/ui/Text.h"
#include "tests/bridge/BridgeScene.h"

namespace {

using bridge_testing::BridgeOptions;
using bridge_testing::BridgeScene;
using engine::LogType;
using engine::SceneObject;

// `relay` is the method called on the router, `message` the name under which the entry object
// receives the result.
struct RelayRow {
  const char* relay;
  const char* message;
};

// The login, logout and payment results change their name on the way; the three Jiaoxun results
// keep theirs.
const RelayRow kRelays[] = {
    {"OnLoginResult", "OnMessageLoginResult"},
    {"OnLoginOutResult", "OnMessageLoginOutResult"},
    {"OnPayResult", "OnMessagePayResult"},
    {"OnJiaoxunMicroCommunityResult", "OnJiaoxunMicroCommunityResult"},
    {"OnJiaoxunTaptapCommunityResult", "OnJiaoxunTaptapCommunityResult"},
    {"OnJiaoxunSdkStartFuncResult", "OnJiaoxunSdkStartFuncResult"},
};

TEST(RelayTest, ResultsPassOnUnchangedAfterTheHandOverAndAreLoggedAndLostBefore) {
  for (const bool handedOver : {false, true}) {
    BridgeOptions options;
    options.entryObject = handedOver;
    BridgeScene bridge(options);
    for (const RelayRow& row : kRelays) {
      // The first text mixes both kinds of quote to show that nothing is escaped or stripped. The
      // empty one shows that a result without text is still passed on, as "Name()".
      for (const std::string& text : {std::string("ok 'x' \"y\""), std::string()}) {
        SCOPED_TRACE(std::string(row.relay) + " with \"" + text + "\"" + (handedOver ? " after" : " before"));
        bridge.Forget();
        // Queued by object name, as the native side sends it, and delivered by the step that
        // follows. Nothing has been recorded before that step.
        engine::native::QueueNativeMessage("Launcher", row.relay, text);
        bridge.Scene().Step();
        // Only the start of the line is compared, because the login relay does not log its text as
        // received. The closing space keeps the match to the whole relay name.
        const std::string line = std::string("[KXE] ") + row.relay + " ";
        ASSERT_EQ(bridge.LinesStartingWith(line).size(), 1u) << bridge.Scene().Logs().Dump();
        EXPECT_EQ(bridge.EntryGot(), handedOver ? std::vector<std::string>{std::string(row.message) + "(" + text + ")"}
                                                : std::vector<std::string>{});
        // A result that arrives before the hand-over is dropped without an error; its log line is
        // the only trace.
        EXPECT_EQ(bridge.Scene().Logs().CountOfType(LogType::Error), 0);
      }
    }
  }
}

TEST(RelayTest, TheLoginResultLineShowsNoToken) {
  struct Case {
    std::string text;
    const char* line;
  };
  // A value is masked when its key contains "token" in any letter case, at any depth, and it is
  // replaced whole even when it is an array or an object. Text that is not a JSON object shows
  // only its length: "uid=u1&" is 7 bytes, "token=" 6 and the value 6, which makes 19. Of a
  // repeated key the last value counts and takes the later place, so "a" comes after "token".
  // Single-quoted input is printed with double quotes.
  const std::vector<Case> cases = {
      {R"({"uid":"u1","token":"s3cr3t","userName":"Ann"})", R"([KXE] OnLoginResult {"uid":"u1","token":"***","userName":"Ann"})"},
      {"{'uid':'u1','accessToken':'s3cr3t','inner':{'refresh_token':'s3cr3t'}}",
       R"([KXE] OnLoginResult {"uid":"u1","accessToken":"***","inner":{"refresh_token":"***"}})"},
      {"uid=u1&token=s3cr3t", "[KXE] OnLoginResult (19 bytes, not a JSON object)"},
      {"[\"s3cr3t\"]", "[KXE] OnLoginResult (10 bytes, not a JSON object)"},
      // Depth, arrays, letter case, a token holding an object, repeated keys,
      // escapes and every kind of value keep today's text.
      {R"({"list":[{"Token":"s3cr3t","n":1.5},[{"TOKENS":["s3cr3t"]}],null,true],"idToken":{"a":"s3cr3t"}})",
       R"([KXE] OnLoginResult {"list":[{"Token":"***","n":1.5},[{"TOKENS":"***"}],null,true],"idToken":"***"})"},
      {R"({"a":1,"token":"s3cr3t","a":2,"b":"q\"\\\n\u00e9","c":-0.0,"d":1e300,"e":{}, "f":[]})",
       "[KXE] OnLoginResult {\"token\":\"***\",\"a\":2,\"b\":\"q\\\"\\\\\\n\xC3\xA9\",\"c\":-0.0,\"d\":1e+300,\"e\":{},\"f\":[]}"},
      {"{}", "[KXE] OnLoginResult {}"},
  };
  BridgeScene bridge;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bridge.Forget();
    bridge.Port().OnLoginResult(c.text);
    EXPECT_EQ(bridge.LinesStartingWith("[KXE] OnLoginResult"), std::vector<std::string>{c.line});
    EXPECT_FALSE(bridge.Scene().Logs().Contains("s3cr3t"));
    // The masking concerns the log alone: the entry object still gets the original text, token
    // included.
    EXPECT_EQ(bridge.EntryGot(), std::vector<std::string>{"OnMessageLoginResult(" + c.text + ")"});
  }
}

TEST(LoginTextTest, PlainValuesGiveTheTextByteForByteAndOthersReadBackIntact) {
  // The record lists id, name and token, while the text puts the token before the name. The
  // channel type is written as a quoted string, not as a number.
  EXPECT_EQ(bridge::LoginText({"u1", "Ann", "t0"}, 7), "{'uid':'u1','token':'t0','userName':'Ann','channelType':'7'}");
  // The values hold what could break the quoting: both quotes, backslashes, line breaks, a control
  // character and text outside ASCII. Pasted in as it is, the first token would end its string
  // early and add a key "x", which is why the test compares the complete list of keys.
  const std::vector<engine::native::UserRecord> users = {
      {"u'1", "A\\nn", "t'},'x':'y"},
      {"u\"1", "line\nbreak\ttab", "back\\slash"},
      {"\x01", "名字", "'"},
  };
  for (const auto& user : users) {
    SCOPED_TRACE(user.token);
    const auto read = engine::json::Parse(bridge::LoginText(user, -3));
    EXPECT_EQ(read->Keys(), (std::vector<std::string>{"uid", "token", "userName", "channelType"}));
    EXPECT_EQ(read->Get("uid")->AsString(), user.userId);
    EXPECT_EQ(read->Get("token")->AsString(), user.token);
    EXPECT_EQ(read->Get("userName")->AsString(), user.userName);
    EXPECT_EQ(read->Get("channelType")->AsString(), "-3");
  }
}

TEST(HolderTest, OnJxunTheValuesAreKeptAndTheLatestMediaCounts) {
  BridgeOptions options;
  options.channel = "jxun";
  options.native.ActivityClass("com.hanmojzq.jzq.MainActivity");
  BridgeScene bridge(options);
  // Without a holder object the answer is false rather than a failure.
  EXPECT_FALSE(ChannelPort::IsTaptapChannel()) << "no media value yet";
  // The holder's name is not always the setter's: the channel number drops the "On", the other two
  // keep it.
  for (const auto& [setter, holder] : std::vector<std::pair<const char*, const char*>>{
           {"OnJiaoxunChannelNo", "JiaoxunChannelNo"}, {"OnJiaoxunMedia", "OnJiaoxunMedia"}, {"OnJiaoxunSdkExit", "OnJiaoxunSdkExit"}}) {
    engine::native::QueueNativeMessage("Launcher", setter, "M145776");
    bridge.Scene().Step();
    SceneObject* object = SceneObject::Find(holder);
    ASSERT_NE(object, nullptr) << holder;
    ASSERT_NE(object->Get<engine::Text>(), nullptr);
    // The Text is disabled, as it serves to carry the string and not to show it.
    EXPECT_FALSE(object->Get<engine::Text>()->IsEnabled());
    EXPECT_EQ(object->Get<engine::Text>()->text, "M145776");
    EXPECT_EQ(bridge.Scene().Logs().Count(std::string("[KXE] ") + setter + " M145776"), 1);
  }
  EXPECT_TRUE(ChannelPort::IsTaptapChannel());
  // A second value overwrites the text of the existing holder. The channel test reads it afresh,
  // so the answer changes from true to false at once.
  bridge.Port().OnJiaoxunMedia("M1");
  EXPECT_EQ(SceneObject::Find("OnJiaoxunMedia")->Get<engine::Text>()->text, "M1");
  EXPECT_FALSE(ChannelPort::IsTaptapChannel());
}

TEST(HolderTest, AHolderWithoutATextStoresNothing) {
  BridgeOptions options;
  options.channel = "jxun";
  options.native.ActivityClass("com.hanmojzq.jzq.MainActivity");
  BridgeScene bridge(options);
  // An object with the holder's name already exists but has no Text. The router leaves it as it
  // is: it neither adds a Text nor creates a second object.
  SceneObject& bare = SceneObject::Create("OnJiaoxunMedia");
  bridge.Port().OnJiaoxunMedia("M145776");
  EXPECT_EQ(bare.Get<engine::Text>(), nullptr);
  int holders = 0;
  // Find returns a single object and would not reveal a duplicate, so the objects of that name are
  // counted over the whole scene.
  bridge.Scene().GetEngine().GetScene().ForEach([&](SceneObject& o) { holders += o.Name() == "OnJiaoxunMedia"; });
  EXPECT_EQ(holders, 1);
  // A holder without a Text counts as no media value.
  EXPECT_FALSE(ChannelPort::IsTaptapChannel());
}

TEST(HolderTest, ElsewhereNothingIsKeptAndOnlyTaptapCountsAsTaptap) {
  for (const char* code : {"quick", "taptap", "yijie"}) {
    SCOPED_TRACE(code);
    BridgeOptions options;
    options.channel = code;
    BridgeScene bridge(options);
    bridge.Port().OnJiaoxunSdkExit("true");
    // This is the value that makes "jxun" count as TapTap. Here it has no effect: "quick" and
    // "yijie" stay false, and "taptap" is true by its code alone.
    bridge.Port().OnJiaoxunMedia("M145776");
    EXPECT_EQ(bridge.Scene().Logs().Count("[KXE] OnJiaoxunSdkExit true"), 1);
    // The value is logged as on "jxun", but no holder is created.
    EXPECT_EQ(SceneObject::Find("OnJiaoxunSdkExit"), nullptr);
    EXPECT_EQ(SceneObject::Find("OnJiaoxunMedia"), nullptr);
    EXPECT_EQ(ChannelPort::IsTaptapChannel(), std::string(code) == "taptap");
  }
}

TEST(TaptapAppTest, InstalledAbsentOrOffAndroid) {
  struct Case {
    const char* what;
    engine::Platform platform;
    bool installed;
    bool expected;
  };
  // The last row has the app in the script but runs on Windows, so the platform alone must make
  // the answer false.
  for (const Case& c : {Case{"installed", engine::Platform::Android, true, true},
                        Case{"absent", engine::Platform::Android, false, false},
                        Case{"off Android", engine::Platform::Windows, true, false}}) {
    SCOPED_TRACE(c.what);
    BridgeOptions options;
    options.platform = c.platform;
    if (c.installed) options.native.Installed("com.taptap");
    // Another package is present in every case, so "absent" means the app is not among those
    // installed, not that there are none.
    options.native.Installed("org.other");
    BridgeScene bridge(options);
    EXPECT_EQ(ChannelPort::HasTaptapApp(), c.expected);
  }
}

TEST(IPayTest, EveryRouteOnlyLogsAndHandsItsUrlToTheHooks) {
  // The lines and the lack of native calls must be the same with and without the adapter.
  for (const bool adapter : {true, false}) {
    BridgeOptions options;
    options.channel = "quick";
    options.adapter = adapter;
    BridgeScene bridge(options);
    IPay& pay = SceneObject::Create("IPay").Add<IPay>();
    // Drops whatever the set-up logged or called, since the whole log is compared below.
    bridge.Forget();
    pay.OnIPay("");
    pay.OnWxPay("https://pay/wx");
    pay.OnAliPay("{'a':1}");
    // The queued results find their receiver by the name "IPay" given above. They are delivered in
    // the step, so their lines come after those of the three direct calls.
    engine::native::QueueNativeMessage("IPay", "IPayResultCallback", "r1");
    engine::native::QueueNativeMessage("IPay", "WxPayResultCallback", "r2");
    bridge.Scene().Step();
    std::vector<std::string> lines;
    for (const auto& e : bridge.Scene().Logs().Entries()) lines.push_back(std::string(engine::ToString(e.type)) + " " + e.message);
    // Five inputs give six lines, because OnIPay writes a normal line and then an error. Its URL
    // is empty here, which leaves the space at the end of the first line.
    EXPECT_EQ(lines, (std::vector<std::string>{"Log [Ipay] Orbel OnPay ", "Error error! Ipay 废弃的支付渠道!",
                                               "Log [KXE] OnWxPay  WIth quick payurl:https://pay/wx",
                                               "Log [KXE] OnAliPay  WIth quick payurl:{'a':1}",
                                               "Log [Ipay] Orbel Pay Result r1", "Log [WxPay] Orbel Pay Result r2"}));
    EXPECT_TRUE(BridgeScene::CallLines().empty());
  }
}

}  // namespace
