// LuaVm: chunks and calls with no or one string argument, print into the
// engine log, errors with message and traceback, global lookup, the per-frame
// step and disposal.
#include "platform/script/LuaVm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Errors.h"
#include "tests/platform/script/LuaVmFixture.h"

namespace {

using engine::script::LuaFunction;
using engine::script::LuaVm;
using engine::script::ScriptError;
using script_testing::LuaVmFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using LuaVmTest = LuaVmFixture;
using namespace std::string_literals;

// The tests drive the fixture's fresh VM with small Lua chunks and read the outcome in three ways:
// the captured log, the ScriptError that ErrorOf hands back, and direct results such as a
// looked-up function. Scripts speak through print, so Messages() records both what ran and in
// which order. The table-driven tests run their rows against a single VM, so a row must leave it
// usable for the next. The last tests dispose the VM and check what it still reports and what it
// refuses.
TEST_F(LuaVmTest, CallsGlobalsWithNoArgumentAndWithOneString) {
  vm.DoString("function ping() print('ping') end\n"
              "function echo(s) print('echo', s, type(s), #s) end",
              "defs");
  vm.Call(Fn("ping"));
  // The s suffix builds a std::string that keeps the embedded zero, so Lua sees 3 bytes and #s
  // prints 3; a plain literal would end at the zero.
  vm.Call(Fn("echo"), "a\0b"s);
  // Lua's # counts bytes, not characters: two characters of three UTF-8 bytes each give the 6
  // expected below.
  vm.Call(Fn("echo"), "中文");
  vm.Call(Fn("print"), "direct");
  EXPECT_THAT(Messages(), ElementsAre("ping", "echo\ta\0b\tstring\t3"s, "echo\t中文\tstring\t6",
                                      "direct"));
}

struct PrintCase {
  std::string_view code;
  std::string_view line;
};

TEST_F(LuaVmTest, PrintLogsTheLineAsLuaPrintsIt) {
  constexpr PrintCase kCases[] = {
      {"print()", ""},
      {"print('a', 1, 2.5, nil, true)", "a\t1\t2.5\tnil\ttrue"},
      {"print(setmetatable({}, {__tostring = function() return 'obj' end}))", "obj"},
      {"print('two\\nlines')", "two\nlines"},
  };
  for (const auto& [code, line] : kCases) {
    // Without this the size check would count the lines of earlier rows too.
    logs.Clear();
    vm.DoString(code, "print");
    // One print is one entry, even when it prints nothing or a text with a line break. The
    // assertion has to stop the test because the next lines read entry 0.
    ASSERT_EQ(logs.Entries().size(), 1u) << code << "\n" << logs.Dump();
    EXPECT_EQ(logs.Entries()[0].type, engine::LogType::Log) << code;
    EXPECT_EQ(logs.Entries()[0].message, line) << code;
  }
}

struct ErrorCase {
  std::string_view code;
  std::string_view chunk;
  std::string_view message;    // what Message() starts with
  std::string_view traceback;  // a part of Traceback(); empty: no traceback
};

TEST_F(LuaVmTest, ErrorsCarryTheMessageAndATracebackWithTheChunkName) {
  constexpr ErrorCase kCases[] = {
      {"local function f() error('boom') end\nf()", "boot", "boot:1: boom", "boot:2:"},
      {"local x = nil\nx.y = 1", "index", "index:2: attempt to index a nil value (local 'x')", "index:2:"},
      {"error({})", "object", "(error object is a table value)", "object:1:"},
      {"error(setmetatable({}, {__tostring = function() return 'custom' end}))", "meta", "custom", "meta:1:"},
      {"x = = 1", "syntax", "syntax:1:", ""},
      {"\x1bLua", "binary", "attempt to load a binary chunk", ""},
  };
  for (const auto& c : kCases) {
    const ScriptError error = ErrorOf([&] { vm.DoString(c.code, c.chunk); });
    EXPECT_THAT(error.Message(), StartsWith(std::string(c.message))) << c.code;
    EXPECT_THAT(error.what(), StartsWith(error.Message())) << c.code;
    // A load error must leave the traceback empty, so the header and chunk line checked further
    // down do not apply to it.
    if (c.traceback.empty()) {
      EXPECT_EQ(error.Traceback(), "") << c.code;
      continue;
    }
    EXPECT_THAT(error.Traceback(), StartsWith("stack traceback:\n")) << c.code;
    EXPECT_THAT(error.Traceback(), HasSubstr(std::string(c.traceback))) << c.code;
    EXPECT_THAT(error.what(), HasSubstr(error.Traceback())) << c.code;
  }
}

TEST_F(LuaVmTest, ErrorsOfACalledFunctionReachTheCallerAndTheVmGoesOn) {
  vm.DoString("function fail(s)\n  error('bad ' .. s)\nend\n"
              "function fail0() local t = nil; return t.x end\n"
              "function fine() print('fine') end",
              "defs");
  const ScriptError withArg = ErrorOf([&] { vm.Call(Fn("fail"), "arg"); });
  EXPECT_EQ(withArg.Message(), "defs:2: bad arg");
  EXPECT_THAT(withArg.Traceback(), HasSubstr("defs:2: in function 'fail'"));
  const ScriptError noArg = ErrorOf([&] { vm.Call(Fn("fail0")); });
  EXPECT_THAT(noArg.Message(), StartsWith("defs:4: attempt to index a nil value"));
  vm.Call(Fn("fine"));
  // The two failed calls must leave nothing in the log; their errors reach the caller only as
  // exceptions.
  EXPECT_THAT(Messages(), ElementsAre("fine"));
}

struct GlobalCase {
  std::string_view name;
  bool function;
};

TEST_F(LuaVmTest, GetGlobalFunctionFindsOnlyFunctions) {
  vm.DoString("number = 1; text = 'ping'; tbl = {}\n"
              "callable = setmetatable({}, {__call = function() end})\n"
              "function ping() end",
              "defs");
  // The lookup goes by type: a table with __call can be called from Lua but is still no function.
  // An empty name is an ordinary miss, not an error.
  constexpr GlobalCase kCases[] = {{"missing", false}, {"number", false},  {"text", false}, {"tbl", false},
                                   {"callable", false}, {"ping", true},    {"print", true}, {"", false}};
  for (const auto& [name, function] : kCases) EXPECT_EQ(vm.GetGlobalFunction(name).has_value(), function) << name;
}

TEST_F(LuaVmTest, GetGlobalFunctionReportsAnErrorOfTheGlobalTable) {
  vm.DoString("setmetatable(_G, {__index = function(_, key) error('no global ' .. key, 2) end})", "strict");
  // The lookup honours metamethods, so a missing key runs the __index above and its error comes
  // out as a ScriptError.
  const ScriptError error = ErrorOf([&] { vm.GetGlobalFunction("absent"); });
  EXPECT_THAT(error.Message(), HasSubstr("no global absent"));
  // print is present in the table, so __index is not consulted, and the failed lookup has left the
  // VM usable.
  EXPECT_TRUE(vm.GetGlobalFunction("print").has_value());
}

TEST_F(LuaVmTest, TickKeepsTheStateAndCollectsGarbage) {
  vm.DoString("count = 0\n"
              "function bump() count = count + 1; print(count) end\n"
              "setmetatable({}, {__gc = function() print('collected') end})",
              "defs");
  const LuaFunction bump = Fn("bump");
  vm.Call(bump);
  // The number of ticks a collection needs is not fixed, so the loop ends at the finaliser's
  // message; the bound turns a collection that never comes into a failed expectation instead of a
  // hang.
  for (int i = 0; i < 10000 && !logs.Contains("collected"); ++i) vm.Tick();
  vm.Call(bump);
  EXPECT_THAT(Messages(), ElementsAre("1", "collected", "2"));
}

TEST_F(LuaVmTest, CallRefusesAFunctionOfAnotherVmAndAMovedHandle) {
  LuaVm other;
  const std::optional<LuaFunction> foreign = other.GetGlobalFunction("print");
  ASSERT_TRUE(foreign);
  EXPECT_THROW(vm.Call(*foreign), engine::ArgumentError);
  LuaFunction fn = Fn("print");
  // The move leaves fn without a function, while moved carries on with it.
  const LuaFunction moved = std::move(fn);
  EXPECT_THROW(vm.Call(fn, "x"), engine::ArgumentError);  // NOLINT(bugprone-use-after-move): the point
  vm.Call(moved, "still works");
  EXPECT_THAT(Messages(), ElementsAre("still works"));
}

struct LaterCall {
  std::string_view name;
  std::function<void(LuaVm&, const LuaFunction&)> call;
};

TEST_F(LuaVmTest, DisposedVmRefusesEveryLaterCall) {
  const LuaFunction fn = Fn("print");  // outlives the VM's state: releasing it is safe
  vm.Dispose();
  EXPECT_TRUE(vm.IsDisposed());
  // Dispose is in the list as well: a second one throws instead of passing as a no-op.
  const LaterCall kCalls[] = {
      {"DoString", [](LuaVm& v, const LuaFunction&) { v.DoString("x = 1", "late"); }},
      {"GetGlobalFunction", [](LuaVm& v, const LuaFunction&) { v.GetGlobalFunction("print"); }},
      {"Call", [](LuaVm& v, const LuaFunction& f) { v.Call(f); }},
      {"Call with an argument", [](LuaVm& v, const LuaFunction& f) { v.Call(f, "x"); }},
      {"Tick", [](LuaVm& v, const LuaFunction&) { v.Tick(); }},
      {"AddLoader", [](LuaVm& v, const LuaFunction&) { v.AddLoader([](std::string&) { return std::nullopt; }); }},
      {"Dispose", [](LuaVm& v, const LuaFunction&) { v.Dispose(); }},
  };
  for (const auto& [name, call] : kCalls) EXPECT_THROW(call(vm, fn), engine::StateError) << name;
}

TEST_F(LuaVmTest, DisposeReportsAFailingFinaliserAndClosesAnyway) {
  // The global keeps the table reachable, so its finaliser is left to run when the VM closes.
  vm.DoString("keep = setmetatable({}, {__gc = function() error('gc boom') end})", "defs");
  const ScriptError error = ErrorOf([&] { vm.Dispose(); });
  EXPECT_THAT(error.Message(), HasSubstr("defs:1: gc boom"));
  EXPECT_TRUE(vm.IsDisposed());
}

}  // namespace
