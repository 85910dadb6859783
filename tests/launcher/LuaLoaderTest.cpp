// The Lua host on a test scene: the module loader's name rules, missing and
// undecipherable modules, the byte-order mark, the calls by name and by call
// text before and after "StartLoadLua", Lua errors in called functions, the
// failed states, a second start, the per-frame tick, the disposal, and Decode.
// The script bundle lies in the local store unless a test says otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "launcher/LuaLoader.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/ScriptError.h"
#include "tests/launcher/LuaHostTesting.h"
#include "tests/launcher/StoreTesting.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::LogType;
using engine::SceneObject;
using Launcher::FileMgr;
using lua_host_testing::Line;
using lua_host_testing::Module;
using lua_host_testing::RawModule;
using testing_support::TestScene;

const std::string kMark = "\xEF\xBB\xBF";  // a UTF-8 byte-order mark
constexpr const char* kNotStarted = "[LUA] HAS NOT STARTLOAD";

// A ciphertext whose PKCS #7 completion is invalid: the first block of an
// enciphered 8-byte text, which deciphers to "abcdefgh" (last byte 'h').
std::string BadCompletion() {
  const std::string cipher = engine::crypto::DesCbcEncrypt("abcdefgh", Launcher::kScriptKey, Launcher::kScriptKey);
  return engine::crypto::Base64Encode(cipher.substr(0, 8));
}

// The local store's script bundle.
std::string LocalBundle() { return FileMgr::GetLocalSavePath() + "/luasrc.orbel"; }

// Writes the script bundle of `modules` to the local store.
void Store(const std::vector<engine::PackedAsset>& modules) {
  store_testing::PutInStore("luasrc.orbel", lua_host_testing::ScriptBundle(modules));
}

class LuaLoaderTest : public ::testing::Test {
 protected:
  // "StartLoadLua", then the frames until the loading routine has ended.
  void StartLoading() {
    host_.SendMessage("StartLoadLua");
    ASSERT_TRUE(lua_host_testing::RunRoutinesOut(scene_)) << Logs().Dump();
  }
  void Load(const std::vector<engine::PackedAsset>& modules) {
    Store(modules);
    StartLoading();
  }
  void Call(const std::string& fun) { host_.SendMessage("OnCallLuaFun", fun); }
  void CallWith(const std::string& js) { host_.SendMessage("OnCallLuaFunWithArg", js); }

  testing_support::LogCapture& Logs() { return scene_.Logs(); }
  std::vector<Line> Lines() { return lua_host_testing::Lines(scene_.Logs()); }

  TestScene scene_;
  SceneObject& host_ = SceneObject::Create("Launcher");
  LuaLoader& loader_ = host_.Add<LuaLoader>();
};

// ---- the module loader ------------------------------------------------------------

TEST_F(LuaLoaderTest, ModuleNamesUseTheirLastPartAndKeepTheirDots) {
  const char* reporter = "print('login as ' .. ... .. ' in ' .. debug.getinfo(1, 'S').short_src)";
  Load({Module("main",
               "require('ui/login') require('ui\\\\login') require('login') require('login')\n"
               "require('ui.login')\n"),
        Module("login", reporter), Module("ui.login", "print('ui.login in ' .. debug.getinfo(1, 'S').short_src)")});
  // Three module names, three runs of "login.lua", each under the chunk name "login".
  EXPECT_EQ(Logs().Count("login as ui/login in login", LogType::Log), 1) << Logs().Dump();
  EXPECT_EQ(Logs().Count("login as ui\\login in login", LogType::Log), 1);
  EXPECT_EQ(Logs().Count("login as login in login", LogType::Log), 1);
  EXPECT_EQ(Logs().Count("login as "), 3);
  EXPECT_EQ(Logs().Count("ui.login in ui.login", LogType::Log), 1);
  EXPECT_EQ(Logs().CountOfType(LogType::Error) + Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
}

TEST_F(LuaLoaderTest, AMissingModuleLogsItsLastPartAndLoadsEmpty) {
  struct Case {
    const char* required;
    const char* logged;
  };
  const Case cases[] = {{"ui/absent", "absent"}, {"ui\\\\absent", "absent"}, {"ui.absent", "ui.absent"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    Logs().Clear();
    Load({Module("main", "print('required ' .. tostring(require('" + std::string(c.required) + "')))")});
    const std::string url = "file:///" + LocalBundle();
    EXPECT_EQ(Logs().Count(" Error!! LoadLuaInOneFileCoroutine load failed [" + url + "] => [" + c.logged + "]",
                           LogType::Error),
              1)
        << Logs().Dump();
    EXPECT_EQ(Logs().Count("required true", LogType::Log), 1) << "the require returns normally";
  }
}

TEST_F(LuaLoaderTest, AModuleThatDoesNotDecipherFailsItsRequireAfterTheModulesBeforeIt) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {{"not Base64", "!!not Base64!!"},
                        {"empty ciphertext", ""},
                        {"not a multiple of 8 bytes", engine::crypto::Base64Encode("12345")},
                        {"invalid completion", BadCompletion()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Logs().Clear();
    Load({Module("main",
                 "function alive() print('alive, first ' .. tostring(package.loaded.first)) end\n"
                 "require('first') require('bad') print('after bad')"),
          Module("first", "print('first ran')"), RawModule("bad", c.text)});
    EXPECT_EQ(Logs().Count("first ran", LogType::Log), 1) << Logs().Dump();
    EXPECT_EQ(Logs().Count("after bad"), 0);
    EXPECT_EQ(Logs().Count("error loading module 'bad'", LogType::Exception), 1) << Logs().Dump();
    // The failure ends the loading; the machine and what ran before stay.
    ASSERT_TRUE(loader_.HasVm());
    Call("alive");
    EXPECT_EQ(Logs().Count("alive, first true", LogType::Log), 1) << Logs().Dump();
  }
}

TEST_F(LuaLoaderTest, MarkedModulesRunAndLaterRequiresReadTheOpenBundle) {
  Load({Module("main", kMark + "function later() print(require('lazy').text) end print('main without its mark')"),
        Module("lazy", kMark + "return { text = 'lazy from the open bundle' }")});
  EXPECT_EQ(Logs().Count("main without its mark", LogType::Log), 1) << Logs().Dump();
  std::filesystem::remove(LocalBundle());  // nothing is fetched again
  Call("later");
  Call("later");
  EXPECT_EQ(Logs().Count("lazy from the open bundle", LogType::Log), 2) << Logs().Dump();
  EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
}

// ---- the loading routine's outcomes --------------------------------------------------

TEST_F(LuaLoaderTest, AFailedLoadingKeepsTheMachineAndWhatRan) {
  const std::string packagedUrl = FileMgr::GetPackageDataPath("BundleDB/luasrc.orbel");
  struct Case {
    const char* what;
    std::optional<std::string> stored;  // the local store's bundle; none: neither copy exists
    std::string location;
    Line failure;  // the (first) line that reports it
    bool earlyDefined;
  };
  const Case cases[] = {
      {"no bundle anywhere", std::nullopt, packagedUrl,
       {LogType::Error, "[LUA] LoadLuaInOneFileCoroutine() 加载失败! ==== " + packagedUrl + "  ===: "}, false},
      {"a damaged bundle", "not an archive", "file:///" + LocalBundle(), {LogType::Exception, "luasrc.orbel"}, false},
      {"main raises", lua_host_testing::ScriptBundle({Module("main", "function early() print('early') end\n"
                                                                      "error('main broke')")}),
       "file:///" + LocalBundle(), {LogType::Exception, "main:2: main broke"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Logs().Clear();
    std::filesystem::remove(LocalBundle());
    if (c.stored) store_testing::PutInStore("luasrc.orbel", *c.stored);
    StartLoading();
    EXPECT_EQ(Logs().Count("[LUA] LoadLuaInOneFileCoroutine() Load File ==== " + c.location, LogType::Log), 1)
        << Logs().Dump();
    EXPECT_EQ(Logs().Count(c.failure.message, c.failure.type), 1) << Logs().Dump();
    ASSERT_TRUE(loader_.HasVm());
    scene_.Step(3);  // the machine goes on being ticked
    Logs().Clear();
    Call("early");
    const std::vector<Line> early{{LogType::Log, "[LUA] OnCallLuaFun early"}, {LogType::Log, "early"}};
    const std::vector<Line> missing{{LogType::Log, "[LUA] OnCallLuaFun early"},
                                    {LogType::Warning, "[LUA] Fun Is Not Found early"}};
    EXPECT_EQ(Lines(), c.earlyDefined ? early : missing);
  }
}

TEST_F(LuaLoaderTest, EachStartLoadLuaRunsMainOnceInAFreshMachine) {
  Load({Module("main", "print('main ran') function bump() n = (n or 0) + 1 print('n=' .. n) end")});
  Call("bump");
  Call("bump");
  EXPECT_EQ(Logs().Count("n=2"), 1);
  StartLoading();
  EXPECT_EQ(Logs().Count("main ran"), 2);
  Call("bump");
  EXPECT_EQ(Logs().Count("n=1"), 2) << "the second machine starts without the first one's globals";
  // Starts that replace each other before their fetch is done: only the last one runs "main".
  Logs().Clear();
  for (int i = 0; i < 5; ++i) host_.SendMessage("StartLoadLua");
  ASSERT_TRUE(lua_host_testing::RunRoutinesOut(scene_));
  EXPECT_EQ(Logs().Count("main ran"), 1) << Logs().Dump();
}

TEST_F(LuaLoaderTest, TheMachineIsTickedEveryFrame) {
  // Garbage with a finaliser: only the per-frame collection steps can collect it.
  Load({Module("main", "setmetatable({}, { __gc = function() print('collected by a tick') end })")});
  int frames = 0;
  while (!Logs().Contains("collected by a tick") && frames < 2000) {
    scene_.Step();
    ++frames;
  }
  EXPECT_TRUE(Logs().Contains("collected by a tick")) << "after " << frames << " frames";
}

// ---- calls into the scripts ------------------------------------------------------------

TEST_F(LuaLoaderTest, CallsBeforeStartLoadLuaAreRefused) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"by name", [this] { Call("OnGameStart"); },
       {{LogType::Log, "[LUA] OnCallLuaFun OnGameStart"}, {LogType::Error, kNotStarted}}},
      {"with an argument", [this] { loader_.OnCallLuaFun("OnGameStart", "a b"); },
       {{LogType::Log, "[LUA] OnCallLuaFun OnGameStart WIth Arg a b"}, {LogType::Error, kNotStarted}}},
      {"by call text", [this] { CallWith("{'fun':'OnGameStart','arg':'x'}"); }, {{LogType::Error, kNotStarted}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Logs().Clear();
    c.call();
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_FALSE(loader_.HasVm());
  }
}

TEST_F(LuaLoaderTest, AnUnreadableCallTextFailsTheDeliveryBeforeTheMachineIsLookedAt) {
  const char* texts[] = {"{'fun':'record'}", "{'arg':'x'}", "not a call", "['record','x']", ""};
  const std::vector<engine::PackedAsset> scripts{Module("main", "function record(a) print('record ' .. a) end")};
  for (bool started : {false, true}) {
    if (started) Load(scripts);
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(started ? "started: " : "no machine: ") + text);
      Logs().Clear();
      CallWith(text);
      ASSERT_EQ(Logs().Entries().size(), 1u) << Logs().Dump();
      EXPECT_EQ(Logs().Entries()[0].type, LogType::Exception);
      EXPECT_NE(Logs().Entries()[0].message.find("OnCallLuaFunWithArg"), std::string::npos) << Logs().Dump();
    }
  }
}

TEST_F(LuaLoaderTest, ACallTextCallsTheNamedFunctionWithItsArgument) {
  Load({Module("main", "function BuyYuanbao_OnPurchaseFail(reason) print('failed with [' .. reason .. ']') end")});
  struct Case {
    const char* text;
    const char* argument;
  };
  const Case cases[] = {
      {"{'fun':'BuyYuanbao_OnPurchaseFail','arg':'xx'}", "xx"},
      {R"({"fun":"BuyYuanbao_OnPurchaseFail","arg":"double quoted"})", "double quoted"},
      {R"({'arg':'say \"hi\" \u4e2d','fun':'BuyYuanbao_OnPurchaseFail','extra':1})", "say \"hi\" 中"},
      {"{'fun':'BuyYuanbao_OnPurchaseFail','arg':''}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Logs().Clear();
    CallWith(c.text);
    // The call writes no line of its own.
    EXPECT_EQ(Lines(), (std::vector<Line>{{LogType::Log, "failed with [" + std::string(c.argument) + "]"}}));
  }
}

TEST_F(LuaLoaderTest, OnlyGlobalFunctionsAreFound) {
  Store({Module("main", "notAFunction = 5 function OnGameStart() print('game started') end")});
  host_.SendMessage("StartLoadLua");
  // Loading: a fresh machine, before "main" has run.
  Logs().Clear();
  Call("OnGameStart");
  EXPECT_EQ(Lines(), (std::vector<Line>{{LogType::Log, "[LUA] OnCallLuaFun OnGameStart"},
                                        {LogType::Warning, "[LUA] Fun Is Not Found OnGameStart"}}));
  ASSERT_TRUE(lua_host_testing::RunRoutinesOut(scene_)) << Logs().Dump();
  struct Case {
    std::string fun;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"OnGameStart", {{LogType::Log, "[LUA] OnCallLuaFun OnGameStart"}, {LogType::Log, "game started"}}},
      {"notAFunction",
       {{LogType::Log, "[LUA] OnCallLuaFun notAFunction"}, {LogType::Warning, "[LUA] Fun Is Not Found notAFunction"}}},
      {"missing", {{LogType::Log, "[LUA] OnCallLuaFun missing"}, {LogType::Warning, "[LUA] Fun Is Not Found missing"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fun);
    Logs().Clear();
    Call(c.fun);
    EXPECT_EQ(Lines(), c.lines);
  }
  Logs().Clear();
  CallWith("{'fun':'missing','arg':'x'}");
  EXPECT_EQ(Lines(), (std::vector<Line>{{LogType::Warning, "[LUA] Fun Is Not Found missing"}}));
}

TEST_F(LuaLoaderTest, ALuaErrorInACalledFunctionFailsTheDeliveryAndTheMachineGoesOn) {
  Load({Module("main", "function boom(x) error('boom with ' .. tostring(x)) end\n"
                       "function alive() print('alive') end")});
  struct Case {
    const char* message;
    const char* argument;
    const char* error;
  };
  const Case cases[] = {{"OnCallLuaFun", "boom", "main:1: boom with nil"},
                        {"OnCallLuaFunWithArg", "{'fun':'boom','arg':'now'}", "main:1: boom with now"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Logs().Clear();
    host_.SendMessage(c.message, c.argument);
    EXPECT_EQ(Logs().Count(c.error, LogType::Exception), 1) << Logs().Dump();
    Call("alive");
    EXPECT_EQ(Logs().Count("alive", LogType::Log), 2) << Logs().Dump();  // the call's line and the function's
  }
  // Called directly, the two-argument form passes the error to its caller.
  EXPECT_THROW(loader_.OnCallLuaFun("boom", "direct"), engine::script::ScriptError);
}

// ---- the end --------------------------------------------------------------------------------

// Each case has a scene of its own, so that the host is destroyed on purpose.
TEST(LuaLoaderEnd, DestroyingTheHostDisposesItsMachine) {
  struct Case {
    const char* what;
    std::optional<std::string> main;  // none: no "StartLoadLua"
    std::vector<LogType> types;       // the levels of the lines after the dispose line
    const char* after;
  };
  const Case cases[] = {
      {"no machine", std::nullopt, {}, ""},
      {"a finaliser at closing", "keep = setmetatable({}, { __gc = function() print('closed') end })",
       {LogType::Log}, "closed"},
      {"a failing finaliser", "keep = setmetatable({}, { __gc = function() error('cannot close') end })",
       {LogType::Error}, "cannot close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestScene scene;
    SceneObject& host = SceneObject::Create("Launcher");
    LuaLoader& loader = host.Add<LuaLoader>();
    if (c.main) {
      Store({Module("main", *c.main)});
      host.SendMessage("StartLoadLua");
      ASSERT_TRUE(lua_host_testing::RunRoutinesOut(scene));
    }
    scene.Logs().Clear();
    engine::Component::Destroy(loader);
    scene.Step();
    const auto& entries = scene.Logs().Entries();
    if (!c.main) {
      EXPECT_TRUE(entries.empty()) << scene.Logs().Dump();
      continue;
    }
    ASSERT_EQ(entries.size(), 1 + c.types.size()) << scene.Logs().Dump();
    EXPECT_EQ(entries[0].type, LogType::Log);
    EXPECT_TRUE(entries[0].message.starts_with(" --- LuaLoader.")) << entries[0].message;
    EXPECT_TRUE(entries[0].message.ends_with("  Call Lua Dispose")) << entries[0].message;
    EXPECT_EQ(entries[1].type, c.types[0]);
    EXPECT_NE(entries[1].message.find(c.after), std::string::npos) << entries[1].message;
    if (c.types[0] == LogType::Error) {
      EXPECT_TRUE(entries[1].message.starts_with("[LUA] ")) << entries[1].message;
      EXPECT_NE(entries[1].message.find(" Error:"), std::string::npos) << entries[1].message;
    }
  }
}

// ---- Decode ------------------------------------------------------------------------------------

TEST(LuaLoaderDecode, GivesTheSourceNothingOrAFormatError) {
  using lua_host_testing::Encipher;
  enum class Outcome { Source, Nothing, FormatError };
  struct Case {
    const char* what;
    std::string text;
    Outcome outcome;
    std::string source;
  };
  std::string wrapped = Encipher(std::string(60, 'x'));
  wrapped.insert(40, "\r\n");
  const Case cases[] = {
      {"a module", Encipher("print('中')"), Outcome::Source, "print('中')"},
      {"an empty module", Encipher(""), Outcome::Source, ""},
      {"a leading mark dropped", Encipher(kMark + "x = 1"), Outcome::Source, "x = 1"},
      {"only the first mark", Encipher(kMark + kMark + "x"), Outcome::Source, kMark + "x"},
      {"a later mark kept", Encipher("x" + kMark), Outcome::Source, "x" + kMark},
      {"a wrapped text", wrapped, Outcome::Source, std::string(60, 'x')},
      {"a character outside the alphabet", "QUJD*A==", Outcome::Nothing, ""},
      {"a length that is not a multiple of 4", "QUJ", Outcome::Nothing, ""},
      {"padding inside the text", "QU==QUJD", Outcome::Nothing, ""},
      {"an empty text", "", Outcome::FormatError, ""},
      {"not a multiple of 8 bytes", engine::crypto::Base64Encode("12345"), Outcome::FormatError, ""},
      {"an invalid completion", BadCompletion(), Outcome::FormatError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    switch (c.outcome) {
      case Outcome::Source: EXPECT_EQ(LuaLoader::Decode(c.text), std::optional<std::string>(c.source)); break;
      case Outcome::Nothing: EXPECT_EQ(LuaLoader::Decode(c.text), std::nullopt); break;
      case Outcome::FormatError: EXPECT_THROW(LuaLoader::Decode(c.text), engine::FormatError); break;
    }
  }
}

}  // namespace

namespace {

// ---- the binding lists ----------------------------------------------------------------

TEST_F(LuaLoaderTest, EveryMachineGetsTheBindingListsTypes) {
  Load({Module("main", "local v = engine.Vector3.new(3, 4, 0)\n"
                       "engine.Log.Log('length ' .. v:Magnitude())\n"
                       "engine.Tweens.After(0.1, function() engine.Log.Log('tween done') end)")});
  StartLoading();
  EXPECT_EQ(Logs().Count("length 5"), 2) << Logs().Dump();
  scene_.RunFor(0.5);
  // The first machine was replaced before its tween ended: only the second one's completion runs.
  EXPECT_EQ(Logs().Count("tween done"), 1);
  EXPECT_EQ(Logs().Count("after its VM was disposed"), 1) << Logs().Dump();
}

// A tween that outlives the machine its completion belongs to: the call is an
// error in the log, never a crash.
TEST_F(LuaLoaderTest, ACallbackDueAfterTheMachineWasDisposedIsAnError) {
  Load({Module("main", "engine.Tweens.After(0.2, function() engine.Log.Log('too late') end)")});
  SceneObject::Destroy(host_);
  scene_.RunFor(0.5);
  EXPECT_EQ(Logs().Count("too late"), 0);
  EXPECT_EQ(Logs().Count("after its VM was disposed"), 1) << Logs().Dump();
}

}  // namespace

namespace {

// ---- scripts that replace their own machine --------------------------------------------------

// `replace` asks the host for a new machine, once per scene (the object
// "Replaced" remembers it across machines); each machine's main logs
// "main ran", and its finaliser "old closed" when the machine closes.
const char* const kReplacer =
    "print('main ran')\n"
    "keep = setmetatable({}, { __gc = function() print('old closed') end })\n"
    "function replace()\n"
    "  if engine.SceneObject.Find('Replaced') then return end\n"
    "  engine.SceneObject.Create('Replaced')\n"
    "  engine.SceneObject.Find('Launcher'):SendMessage('StartLoadLua')\n"
    "  print('after the request')\n"
    "end\n";

// A machine asked to go while its own code runs is closed once the outermost
// call into it returns, and the new one starts then; nothing of it is reached after.
TEST_F(LuaLoaderTest, AScriptThatReplacesItsOwnMachine) {
  struct Case {
    const char* what;
    const char* main;               // after kReplacer
    std::function<void()> drive;  // after the first loading
  };
  const Case cases[] = {
      {"from main", "replace()", [] {}},
      {"from a function the host calls", "", [this] { Call("replace"); }},
      {"from a call text", "", [this] { CallWith("{'fun':'replace','arg':'x'}"); }},
      {"from a tween's completion", "engine.Tweens.After(0.1, function() replace() end)",
       [this] { scene_.RunFor(0.5); }},
      {"from a finaliser in a tick", "setmetatable({}, { __gc = function() replace() end })",
       [this] {
         for (int frame = 0; frame < 2000 && !Logs().Contains("after the request"); ++frame) scene_.Step();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({Module("main", "")});  // the previous case's machine goes
    if (SceneObject* replaced = SceneObject::Find("Replaced")) SceneObject::Destroy(*replaced);
    scene_.Step();
    Logs().Clear();
    Load({Module("main", std::string(kReplacer) + c.main)});
    c.drive();
    ASSERT_TRUE(lua_host_testing::RunRoutinesOut(scene_)) << Logs().Dump();
    const int after = lua_host_testing::IndexOf(Logs(), "after the request");
    const int closed = lua_host_testing::IndexOf(Logs(), "old closed");
    ASSERT_GE(after, 0) << Logs().Dump();
    EXPECT_GT(closed, after) << "closed once the call returned\n" << Logs().Dump();
    EXPECT_EQ(Logs().Count("old closed"), 1) << Logs().Dump();
    EXPECT_EQ(Logs().Count("main ran"), 2) << Logs().Dump();
    EXPECT_TRUE(loader_.MainRan());
    EXPECT_EQ(Logs().CountOfType(LogType::Exception) + Logs().CountOfType(LogType::Error), 0) << Logs().Dump();
    Call("replace");  // the new machine answers (and asks no more)
    EXPECT_EQ(Logs().Count("old closed"), 1) << Logs().Dump();
    EXPECT_EQ(Logs().Count("main ran"), 2) << Logs().Dump();
  }
}

// A finaliser that asks for a new machine while its machine is closing: the
// request that closes it already starts the new one; a host being destroyed
// starts none.
TEST_F(LuaLoaderTest, AFinaliserThatAsksForANewMachineWhileItsMachineCloses) {
  Load({Module("main", std::string(kReplacer) + "closer = setmetatable({}, { __gc = function() replace() end })")});
  host_.SendMessage("StartLoadLua");
  ASSERT_TRUE(lua_host_testing::RunRoutinesOut(scene_)) << Logs().Dump();
  EXPECT_EQ(Logs().Count("main ran"), 2) << Logs().Dump();
  EXPECT_EQ(Logs().Count("old closed"), 1) << Logs().Dump();
  EXPECT_TRUE(loader_.MainRan());
  EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
  // The second machine's finaliser asks again while the host is destroyed.
  SceneObject::Destroy(*SceneObject::Find("Replaced"));
  SceneObject::Destroy(host_);
  scene_.Step(3);
  EXPECT_EQ(Logs().Count("old closed"), 2) << Logs().Dump();
  EXPECT_EQ(Logs().Count("main ran"), 2) << Logs().Dump();
}

// What the binding refuses a script, through the Lua host's own types.
TEST_F(LuaLoaderTest, ScriptsCannotForgeHostValuesOrReachHostMetatables) {
  Load({Module("main",
               "local v = engine.Vector3.new(1, 2, 3)\n"
               "print('metatable ' .. type(getmetatable(v)))\n"
               "local f = io.tmpfile()\n"
               "local own = debug.getmetatable(f)\n"
               "debug.setmetatable(f, debug.getmetatable(v))\n"
               "print('read', pcall(function() return f.x end))\n"
               "print('add', pcall(function() return v:Add(f) end))\n"
               "debug.setmetatable(f, own) f:close()\n"
               "for i = 1, 2000 do\n"
               "  setmetatable({}, { __gc = function() engine.Log.Log('g') end })\n"
               "  local w = engine.Vector3.new(i, i, i) assert(w.z == i)\n"
               "end\n"
               "print('finalisers done')")});
  EXPECT_EQ(Logs().Count("metatable table"), 0) << Logs().Dump();
  EXPECT_EQ(Logs().Count("read\tfalse\tengine.Vector3: "), 1) << Logs().Dump();
  EXPECT_EQ(Logs().Count("add\tfalse\tengine.Vector3.Add: "), 1) << Logs().Dump();
  EXPECT_EQ(Logs().Count("finalisers done"), 1) << Logs().Dump();
  EXPECT_EQ(Logs().CountOfType(LogType::Exception), 0) << Logs().Dump();
}

}  // namespace
