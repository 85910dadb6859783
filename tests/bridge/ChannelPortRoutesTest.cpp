// The router's table, command by channel code: the route each command takes
// (message, adapter, activity method, log line only or nothing), the
// message's or the Java call's arguments, the log lines, and the Java class
// that each code addresses. Every command is sent by name, as the game code
// and the native side reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/ChannelConfig.h"
#include "tests/bridge/BridgeScene.h"

namespace {

using bridge_testing::BridgeOptions;
using bridge_testing::BridgeScene;

// Has a space and both kinds of quote, so lost or doubled escaping on any route changes the
// result.
constexpr const char* kArgument = "a'rg \"1\"";

// A cell of the table: "-" nothing, "line" the route line only, "adapter",
// "act:<method>" the activity, "msg:<name>" a message without the argument,
// "msg+:<name>" a message with it.
struct Row {
  const char* command;
  // When false, the command is still sent with an argument, and the test expects it to appear in
  // neither the message nor the Java call.
  bool hasArgument;
  // Expected first for every channel code, even where the cell is "-" and nothing else happens.
  const char* entryLine;
  const char* yijieLine;  // nullptr: none
  const char* yijie;
  const char* taptap;
  const char* quick;
  const char* other;
  // Also nullptr in rows where no cell is "adapter"; there it is not read.
  const char* adapterCall;  // what the adapter asks of the SDK (nullptr: it fails on the argument)
};

// Names do not always follow the command: OnCmdLoginQQ calls the activity's OnCmdQqLogin, and
// OnCmdSdkHelper logs "OnCmdHelper". The three login commands share one "yijie" message, the
// privacy and license commands one SDK call, and so do logout and switching accounts. Only the
// entry line of OnCmdPay contains the argument.
const std::vector<Row> kRows = {
    {"OnCmdTpSDKInit", false, "[KXE]ChannelPort OnTpSDKInit ", "[KXE]ChannelPort OnTpSDKInit  WIth Yijie",
     "msg:OnTpSDKInit", "-", "-", "act:OnTpSDKInit", nullptr},
    {"OnCmdLogin", true, "[KXE]ChannelPort OnCmdLogin ", "[KXE]ChannelPort OnCmdLogin  WIth Yijie",
     "msg:YiJieOnCmdLogin", "adapter", "adapter", "act:OnCmdLogin", "Login"},
    {"OnCmdLoginQQ", true, "[KXE]ChannelPort OnCmdLoginQQ ", "[KXE]ChannelPort OnCmdQqLogin  WIth Yijie",
     "msg:YiJieOnCmdLogin", "-", "act:OnCmdQqLogin", "act:OnCmdQqLogin", nullptr},
    {"OnCmdLoginWechat", true, "[KXE]ChannelPort OnCmdLoginWechat ", "[KXE]ChannelPort OnCmdWxLogin  WIth Yijie",
     "msg:YiJieOnCmdLogin", "-", "act:OnCmdWxLogin", "act:OnCmdWxLogin", nullptr},
    {"OnCmdPay", true, "[KXE] OnCmdPay a'rg \"1\"", "[KXE]ChannelPort OnCmdPay  WIth Yijie", "msg+:YiJieOnCmdPay",
     "line", "adapter", "act:OnCmdPay", nullptr},
    {"OnCmdQuit", true, "[KXE]ChannelPort OnCmdQuit ", nullptr, "act:OnCmdQuit", "act:OnCmdQuit", "adapter",
     "act:OnCmdQuit", "Exit"},
    {"OnCmdSetPlayerData", true, "[KXE]ChannelPort OnCmdSetPlayerData ",
     "[KXE]ChannelPort OnCmdSetPlayerData  WIth Yijie", "msg+:YiJieOnCmdSetPlayerData", "adapter", "adapter",
     "act:OnCmdSetPlayerData", nullptr},
    {"OnCmdShowSdkWebview", true, "[KXE]ChannelPort OnCmdShowSdkWebview ",
     "[KXE]ChannelPort OnCmdShowSdkWebview  WIth Yijie", "msg+:YiJieOnCmdShowSdkWebview", "-",
     "act:OnCmdShowSdkWebview", "act:OnCmdShowSdkWebview", nullptr},
    {"OnCmdOpenMicroCommunity", true, "[KXE]ChannelPort OnCmdOpenMicroCommunity ",
     "[KXE]ChannelPort OnCmdOpenMicroCommunity  WIth Yijie", "msg+:YiJieOnCmdOpenMicroCommunity", "-",
     "act:OnCmdOpenMicroCommunity", "act:OnCmdOpenMicroCommunity", nullptr},
    {"OnCmdOpenTaptapCommunity", true, "[KXE]ChannelPort OnCmdOpenTaptapCommunity ",
     "[KXE]ChannelPort OnCmdOpenTaptapCommunity  WIth Yijie", "msg+:YiJieOnCmdOpenTaptapCommunity", "line",
     "act:OnCmdOpenTaptapCommunity", "act:OnCmdOpenTaptapCommunity", nullptr},
    {"OnCmdSdkStartFunc", true, "[KXE]ChannelPort OnCmdSdkStartFunc ",
     "[KXE]ChannelPort OnCmdSdkStartFunc  WIth Yijie", "msg+:YiJieOnCmdSdkStartFunc", "act:OnCmdSdkStartFunc",
     "act:OnCmdSdkStartFunc", "act:OnCmdSdkStartFunc", nullptr},
    {"OnCmdSdkAccountCenter", false, "[KXE] OnCmdSdkAccountCenter ",
     "[KXE]ChannelPort OnCmdSdkAccountCenter  WIth Yijie", "msg:YiJieOnCmdSdkAccountCenter", "line", "line",
     "act:OnCmdSdkAccountCenter", nullptr},
    {"OnCmdSdkHelper", false, "[KXE] OnCmdHelper ", nullptr, "act:OnCmdSdkHelper", "line", "line",
     "act:OnCmdSdkHelper", nullptr},
    {"OnCmdSdkShowHelpPage", false, "[KXE] OnCmdSdkShowHelpPage ", nullptr, "act:OnCmdSdkShowHelpPage",
     "act:OnCmdSdkShowHelpPage", "act:OnCmdSdkShowHelpPage", "act:OnCmdSdkShowHelpPage", nullptr},
    {"OnCmdSdkHelperUnLogin", false, "[KXE] OnCmdSdkHelperUnLogin ", nullptr, "act:OnCmdSdkHelperUnLogin",
     "act:OnCmdSdkHelperUnLogin", "act:OnCmdSdkHelperUnLogin", "act:OnCmdSdkHelperUnLogin", nullptr},
    {"OnCmdSdkDeleteAccount", false, "[KXE] OnCmdSdkDeleteAccount ", nullptr, "act:OnCmdSdkDeleteAccount",
     "act:OnCmdSdkDeleteAccount", "act:OnCmdSdkDeleteAccount", "act:OnCmdSdkDeleteAccount", nullptr},
    {"OnCmdSdkPrivacyPolicy", false, "[KXE] OnCmdSdkPrivacyPolicy ", nullptr, "act:OnCmdSdkPrivacyPolicy", "adapter",
     "adapter", "act:OnCmdSdkPrivacyPolicy", "ShowPrivacyPage"},
    {"OnCmdSdkLicense", false, "[KXE] OnCmdSdkLicense ", nullptr, "act:OnCmdSdkLicense", "adapter", "adapter",
     "act:OnCmdSdkLicense", "ShowPrivacyPage"},
    {"OnCmdLogout", false, "[KXE] OnCmdLogout ", nullptr, "act:OnCmdLogout", "adapter", "adapter", "act:OnCmdLogout",
     "Logout"},
    {"OnCmdSwitchAccount", false, "[KXE] OnCmdSwitchAccount ", nullptr, "act:OnCmdSwitchAccount", "adapter",
     "adapter", "act:OnCmdSwitchAccount", "Logout"},
};

struct Code {
  const char* code;
  const char* activityClass;
};

// The class is the application's identifier plus ".MainActivity", except for three codes that name
// a class of their own. "Quick", the empty code and "another" show that an unknown code, or one in
// different letter case, falls back to that default.
const Code kCodes[] = {
    {"yijie", "com.example.app.MainActivity"},   {"taptap", "com.example.app.MainActivity"},
    {"quick", "com.example.app.MainActivity"},   {"jxun", "com.hanmojzq.jzq.MainActivity"},
    {"qhwl", "com.hanmojzq.jzq.MainActivity"},   {"zevudovu", "org.startshell.player.MainActivity"},
    {"Quick", "com.example.app.MainActivity"},   {"", "com.example.app.MainActivity"},
    {"another", "com.example.app.MainActivity"},
};

// Compares the exact spelling, so "Quick" lands in the last column and not in that of "quick".
std::string CellFor(const Row& row, const std::string& code) {
  if (code == "yijie") return row.yijie;
  if (code == "taptap") return row.taptap;
  if (code == "quick") return row.quick;
  return row.other;
}

// Cuts by length without checking that the cell begins with the prefix, so the caller must pass
// the one it has matched: "act:OnCmdQuit" with "act:" gives "OnCmdQuit".
std::string After(const std::string& cell, const std::string& prefix) { return cell.substr(prefix.size()); }

// Recorded Java calls show their string arguments in JSON quoting, so the expected text is quoted
// the same way.
std::string JavaString(const std::string& text) {
  std::string quoted;
  engine::json::AppendQuoted(quoted, text);
  return quoted;
}

struct Expected {
  std::vector<std::string> lines;     // the "[KXE]" lines
  std::vector<std::string> calls;     // the native calls
  std::vector<std::string> messages;  // the "yijie" receivers' messages
};

// Turns one cell of the table into what the test should see. For OnCmdLoginQQ on "quick" the cell
// is "act:OnCmdQqLogin": one log line, no message, and one call of OnCmdQqLogin on
// com.example.app.MainActivity with the quoted argument. A "-" cell matches no branch and leaves
// only the entry line.
Expected Expect(const Row& row, const Code& code) {
  const std::string cell = CellFor(row, code.code);
  const std::string routeLine = std::string("[KXE]ChannelPort ") + row.command + "  WIth " + code.code;
  const std::string argument = row.hasArgument ? kArgument : "";
  Expected e;
  e.lines.push_back(row.entryLine);
  // Matches both message forms; the test for "msg+:" below tells them apart. On "yijie",
  // OnCmdLogin thus expects "YiJieOnCmdLogin()" and OnCmdPay "YiJieOnCmdPay(...)" with the
  // argument inside.
  if (cell.starts_with("msg")) {
    if (row.yijieLine) e.lines.push_back(row.yijieLine);
    const bool carries = cell.starts_with("msg+:");
    e.messages.push_back(After(cell, carries ? "msg+:" : "msg:") + "(" + (carries ? argument : "") + ")");
  } else if (cell == "line") {
    e.lines.push_back(routeLine);
  } else if (cell == "adapter") {
    // The route line is expected even when the adapter then fails on the argument; in that case no
    // SDK call follows.
    e.lines.push_back(routeLine);
    if (row.adapterCall) e.calls.push_back(std::string("sdk aggregator.") + row.adapterCall + "()");
  } else if (cell.starts_with("act:")) {
    // The activity route has no route line of its own, so the call is its only trace besides the
    // entry line.
    e.calls.push_back(std::string("java static ") + code.activityClass + "." + After(cell, "act:") + "(" +
                      (row.hasArgument ? JavaString(argument) : "") + ")");
  }
  return e;
}

class RouteTableTest : public ::testing::TestWithParam<Code> {};

TEST_P(RouteTableTest, EveryCommandTakesItsRouteWithItsLogLinesAndArguments) {
  const Code code = GetParam();
  BridgeOptions options;
  options.channel = code.code;
  // All three classes are scripted for every code, so which one is addressed depends on the code
  // and not on which class happens to exist.
  options.native.ActivityClass("com.example.app.MainActivity")
      .ActivityClass("com.hanmojzq.jzq.MainActivity")
      .ActivityClass("org.startshell.player.MainActivity");
  BridgeScene bridge(options);
  // The bundle id is the class name up to its last dot: "com.example.app.MainActivity" gives
  // "com.example.app".
  EXPECT_EQ(bridge.Port().m_BUNDLE_ID, std::string(code.activityClass).substr(0, std::string(code.activityClass).rfind('.')));
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.command) + " on \"" + code.code + "\"");
    // One scene serves all the rows of a code, so the records must be emptied before each command.
    bridge.Forget();
    bridge.Port().Owner().SendMessage(row.command, kArgument);
    const Expected expected = Expect(row, code);
    EXPECT_EQ(bridge.LinesStartingWith("[KXE]"), expected.lines);
    EXPECT_EQ(BridgeScene::CallLines(), expected.calls);
    EXPECT_EQ(bridge.Yijie().got, expected.messages);
    // Where the adapter cannot use the argument, exactly one error must be logged. This concerns
    // OnCmdPay on "quick", and OnCmdSetPlayerData on "quick" and "taptap".
    if (CellFor(row, code.code) == "adapter" && !row.adapterCall) {
      EXPECT_EQ(bridge.Scene().Logs().CountOfType(engine::LogType::Error), 1) << bridge.Scene().Logs().Dump();
    } else {
      EXPECT_EQ(bridge.Scene().Logs().CountOfType(engine::LogType::Error), 0) << bridge.Scene().Logs().Dump();
    }
    EXPECT_EQ(bridge.Scene().Logs().CountOfType(engine::LogType::Exception), 0) << bridge.Scene().Logs().Dump();
    // Switching accounts tells the entry object at once that the player is logged out, with empty
    // text and on every code. OnCmdLogout does not, although its adapter route makes the same SDK
    // call.
    const bool switched = std::string(row.command) == "OnCmdSwitchAccount";
    EXPECT_EQ(bridge.EntryGot(), switched ? std::vector<std::string>{"OnMessageLoginOutResult()"} : std::vector<std::string>{});
  }
}

// GoogleTest does not accept an empty name, so the empty code gets a word. "Quick" is renamed
// because it would differ from "quick" only in letter case.
INSTANTIATE_TEST_SUITE_P(Codes, RouteTableTest, ::testing::ValuesIn(kCodes), [](const ::testing::TestParamInfo<Code>& param) {
  const std::string code = param.param.code;
  if (code.empty()) return std::string("Empty");
  return code == "Quick" ? std::string("CapitalQuick") : code;
});

}  // namespace
