// The type export: a fixture host type with a value, a weak handle and a
// black-listed member; callback types in both directions; Lua errors inside
// adapters; calls after disposal; unlisted types unreachable.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Adapters.h"
#include "platform/script/HostTypes.h"
#include "tests/platform/script/LuaVmFixture.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::script::BindingList;
using engine::script::HostField;
using engine::script::HostKind;
using engine::script::HostMember;
using engine::script::HostType;
using engine::script::HostTypes;
using engine::script::ScriptValue;
using engine::script::ScriptArgs;
using engine::script::ScriptResult;
using engine::script::ScriptValues;

// The tests register a set of host types and callback types, export those named in a binding list
// to a fresh VM, and then use them from Lua. Callbacks cross over through an Exchange: Lua's
// fixture.Host.Take stores a Lua function there for the host, and fixture.Host.Give hands Lua the
// host function placed there. The registered functions reach it through a global pointer that is
// set for the length of a test. Eval travels the same way, so it replaces whatever callback was
// taken before.
struct Counter {
  double value = 0;
};

// What the fixture's host side received or hands out.
struct Exchange {
  // Dropping the last copy lets Lua collect the function, which one of the tests measures.
  std::shared_ptr<engine::script::LuaCallback> taken;
  // Must be filled before Lua calls Give, which returns whatever is here at that moment.
  std::shared_ptr<engine::script::HostFunction> given;
};
// The registered functions capture nothing, so they find the current test's Exchange here. It is
// null outside SetUp and TearDown, when neither Take nor Give may be called.
Exchange* g_exchange = nullptr;

// Runs before each test of the fixture and once more in the standalone test, so within one process
// the same names are registered repeatedly.
void RegisterFixtureTypes() {
  HostType counter{"fixture.Counter", HostKind::Value, {}, {}, {}, {}, {}};
  // The type list is the signature of this overload. A constructor has no object, so its first
  // argument has index 0.
  counter.constructors = {{"new", {"double"}, [](ScriptArgs a) -> ScriptResult {
                             return {engine::script::Box("fixture.Counter", Counter{engine::script::NumberArg(a, 0)})};
                           }}};
  // For a method, index 0 is the object and the declared parameters start at 1, which is why
  // errors about the parameter of Add speak of argument 2.
  counter.methods = {{"Add", {"double"}, [](ScriptArgs a) -> ScriptResult {
                        auto& c = engine::script::BoxArg<Counter>(a, 0, "fixture.Counter");
                        // BoxArg gives a reference, so the sum stays in the object that Lua holds
                        // and the next call builds on it.
                        c.value += engine::script::NumberArg(a, 1);
                        return {c.value};
                      }},
                     {"Reset", {}, [](ScriptArgs a) -> ScriptResult {
                        engine::script::BoxArg<Counter>(a, 0, "fixture.Counter").value = 0;
                        return {};
                      }},
                     // Two overloads of one name; the string one is black-listed.
                     {"Set", {"double"}, [](ScriptArgs a) -> ScriptResult {
                        engine::script::BoxArg<Counter>(a, 0, "fixture.Counter").value = engine::script::NumberArg(a, 1);
                        return {};
                      }},
                     {"Set", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                        // Left exported, this overload would accept '5' and the black-list test
                        // would see no error.
                        engine::script::BoxArg<Counter>(a, 0, "fixture.Counter").value =
                            std::stod(engine::script::TextArg(a, 1));
                        return {};
                      }}};
  counter.fields = {{"value",
                     [](const ScriptValue& self) -> ScriptValue {
                       // The getter receives only the object, so it is wrapped as a one-element
                       // argument list to reuse BoxArg with index 0.
                       return engine::script::BoxArg<Counter>({self}, 0, "fixture.Counter").value;
                     },
                     nullptr},
                    {"secret", [](const ScriptValue&) -> ScriptValue { return 42.0; }, nullptr}};
  HostTypes::Register(std::move(counter));

  // Registered but left out of FixtureList, to show that registration alone does not make a type
  // reachable from Lua.
  HostType hidden{"fixture.Hidden", HostKind::Value, {}, {}, {}, {}, {}};
  hidden.constructors = {{"new", {}, [](ScriptArgs) -> ScriptResult {
                            return {engine::script::Box("fixture.Hidden", 1)};
                          }}};
  HostTypes::Register(std::move(hidden));

  HostType host{"fixture.Host", HostKind::Static, {}, {}, {}, {}, {}};
  // Static functions have no object, so the first Lua argument is at index 0.
  host.statics = {{"Hidden", {}, [](ScriptArgs) -> ScriptResult {
                     return {engine::script::Box("fixture.Hidden", 1)};
                   }},
                  {"Object", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                     engine::SceneObject* o = engine::SceneObject::Find(engine::script::TextArg(a, 0));
                     if (!o) return {ScriptValue{}};
                     // Lua gets the object's id, not a pointer, so it neither owns the object nor
                     // keeps it alive. When no object has the name, the line above answers with an
                     // empty value.
                     return {engine::script::HostHandle{"fixture.Object", o->Id()}};
                   }},
                  {"Take", {"lang.String", "callback"}, [](ScriptArgs a) -> ScriptResult {
                     // Lua names the callback type in the first argument, and the function in the
                     // second is taken as that type. A type that was not exported raises an error
                     // here.
                     g_exchange->taken = engine::script::CallbackArg(a, 1, engine::script::TextArg(a, 0));
                     return {};
                   }},
                  {"Give", {}, [](ScriptArgs) -> ScriptResult { return {g_exchange->given}; }}};
  HostTypes::Register(std::move(host));

  HostType object{"fixture.Object", HostKind::Handle, {}, {}, {}, {}, {}};
  object.fields = {{"name",
                    [](const ScriptValue& self) -> ScriptValue {
                      // The object is looked up at each read of the field. The unchecked cast
                      // relies on handles of this type being made only from SceneObject ids, as
                      // Host.Object does.
                      return static_cast<engine::SceneObject&>(engine::script::HandleArg({self}, 0, "fixture.Object")).Name();
                    },
                    nullptr}};
  HostTypes::Register(std::move(object));

  // Every entry point throws something that is not a standard exception.
  HostType thrower{"fixture.Thrower", HostKind::Value, {}, {}, {}, {}, {}};
  // The boxed number is only a payload; the test needs an instance to reach the field below.
  thrower.constructors = {{"new", {}, [](ScriptArgs) -> ScriptResult {
                             return {engine::script::Box("fixture.Thrower", 1)};
                           }}};
  thrower.statics = {{"Throw", {}, [](ScriptArgs) -> ScriptResult { throw 7; }}};
  // Unlike the read-only fields above, this one has a setter, so that writing is covered as well
  // as reading.
  thrower.fields = {{"broken", [](const ScriptValue&) -> ScriptValue { throw 7; },
                     [](const ScriptValue&, const ScriptValue&) { throw 7; }}};
  HostTypes::Register(std::move(thrower));

  // fixture.Unlisted is registered here but missing from the binding list, so Take must reject it.
  for (const char* name : {"fixture.Action", "fixture.Action<double>", "fixture.Action<string>", "fixture.Action<bool>",
                           "fixture.Action<object,string>", "fixture.Func<double,double,double>", "fixture.Unlisted"}) {
    HostTypes::Register(engine::script::CallbackType{name, {}, ""});
  }
}

const BindingList& FixtureList() {
  // The list is static because ExportTypes is given its address. The two NoSuch names have no
  // registration and must be skipped. In the black list the signature picks the overload: "Set"
  // with a string goes, "Set" with a number stays.
  static const BindingList list{
      {"fixture.Counter", "fixture.Host", "fixture.Object", "fixture.Thrower", "fixture.NoSuchType"},
      {"fixture.Action", "fixture.Action<double>", "fixture.Action<string>", "fixture.Action<bool>",
       "fixture.Action<object,string>", "fixture.Func<double,double,double>", "fixture.NoSuchCallback"},
      {{"fixture.Counter", "Reset", {}}, {"fixture.Counter", "Set", {"lang.String"}}, {"fixture.Counter", "secret", {}}}};
  return list;
}

class TypeExportTest : public script_testing::LuaVmFixture {
 protected:
  // The types have to be registered before the export, which matches the listed names against
  // them, and the pointer must be set before any Lua code calls Take or Give.
  void SetUp() override {
    RegisterFixtureTypes();
    g_exchange = &exchange;
    vm.ExportTypes({&FixtureList()});
  }
  // The Exchange dies with the fixture, so the global must not go on pointing at it.
  void TearDown() override { g_exchange = nullptr; }

  // The text that Lua's `body` (a function body) returns, through tostring.
  std::string Eval(const std::string& body) {
    // The chunk only defines the body and hands it over; the body runs in the Call below, so its
    // errors come from there and not from DoString. The inner tostring gives the host a string
    // whatever the body returned.
    vm.DoString("local function f() " + body + " end\n"
                "fixture.Host.Take('fixture.Action', function() return tostring(f()) end)",
                "eval");
    ScriptValues results = exchange.taken->Call({});
    return results.empty() ? "(nothing)" : std::get<std::string>(results[0]);
  }
  // The message of the error that Lua's `code` raises.
  std::string ErrorText(const std::string& code) {
    // When the code raises nothing, ErrorOf records a failure and the text is empty.
    return ErrorOf([&] { vm.DoString(code, "chunk"); }).Message();
  }

  // Members of a derived class are destroyed before those of its base, so the callbacks are
  // released while the fixture's VM still exists.
  Exchange exchange;
};

TEST_F(TypeExportTest, ListedTypeHasConstructorFieldsAndMethods) {
  // Both calls work on the same object: 2 + 3 = 5, then 5 + 0.5 = 5.5.
  EXPECT_EQ(Eval("local c = fixture.Counter.new(2); c:Add(3); return c:Add(0.5)"), "5.5");
  // The expected text is "7", not "7.0": a whole number held as a double must print without a
  // fraction in Lua.
  EXPECT_EQ(Eval("local c = fixture.Counter.new(4); c:Set(7); return c.value"), "7");
  EXPECT_EQ(Eval("return type(fixture.Counter.new(1))"), "userdata");
  EXPECT_NE(ErrorText("fixture.Counter.new('x')").find("argument 1: number expected, got string"), std::string::npos);
  EXPECT_NE(ErrorText("fixture.Counter.new(1).value = 3").find("no writable field \"value\""), std::string::npos);
}

TEST_F(TypeExportTest, UnlistedTypesAndBlackListedMembersAreUnreachable) {
  EXPECT_EQ(Eval("return fixture.Hidden"), "nil");                // registered, not listed
  EXPECT_EQ(Eval("return fixture.Host.Hidden()"), "nil");         // an unlisted type's value reaches Lua as nil
  EXPECT_EQ(Eval("return fixture.NoSuchType"), "nil");            // listed, no counterpart: skipped
  EXPECT_NE(ErrorText("return fixture.Counter.new(1).Reset").find("no field \"Reset\""), std::string::npos);
  EXPECT_NE(ErrorText("return fixture.Counter.new(1).secret").find("no field \"secret\""), std::string::npos);
  // The black-listed overload is gone, the other one of the same name stays.
  EXPECT_NE(ErrorText("fixture.Counter.new(1):Set('5')").find("argument 2: number expected, got string"), std::string::npos);
  EXPECT_NE(ErrorText("fixture.Host.Take('fixture.Unlisted', function() end)").find("not exported"),
            std::string::npos);
}

// A mismatch names what the member expected and what came.
TEST_F(TypeExportTest, AMismatchSaysWhatWasExpectedAndWhatCame) {
  // Argument numbers count the object of a method. In c:Add(c) the wrong value is argument 2,
  // while .Add(5, 1), called with a dot, passes 5 as the object and fails at argument 1.
  const std::pair<const char*, const char*> cases[] = {
      {"fixture.Counter.new()", "fixture.Counter.new: LUA: argument 1: number expected, got nil"},
      {"fixture.Counter.new(true)", "fixture.Counter.new: LUA: argument 1: number expected, got boolean"},
      {"fixture.Counter.new(print)", "fixture.Counter.new: LUA: argument 1: number expected, got function"},
      {"local c = fixture.Counter.new(1); c:Add(c)",
       "fixture.Counter.Add: LUA: argument 2: number expected, got fixture.Counter"},
      {"fixture.Counter.new(1).Add(5, 1)", "fixture.Counter.Add: LUA: argument 1: fixture.Counter expected, got number"},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_NE(ErrorText(code).find(expected), std::string::npos) << code << "\n" << ErrorText(code);
  }
}

// Whatever a member, a field or a host callback throws becomes a Lua error
// that names it; none of them ends the process.
TEST_F(TypeExportTest, EveryEntryPointTurnsAnyThrowIntoALuaError) {
  // The function is built directly, without AsLuaCallable, so the throw has to be caught where Lua
  // calls the host.
  exchange.given = std::make_shared<engine::script::HostFunction>(
      engine::script::HostFunction{"fixture.Action", [](ScriptArgs) -> ScriptValues { throw 7; }});
  vm.DoString("given = fixture.Host.Give()", "give");
  // The thrown value is a plain int, so there is no text to pass on and the message says "unknown
  // exception". A function is reported with type and member, a field access with the type alone,
  // and a host function as "host callback".
  const std::pair<const char*, const char*> cases[] = {
      {"fixture.Thrower.Throw()", "fixture.Thrower.Throw: unknown exception"},
      {"return fixture.Thrower.new().broken", "fixture.Thrower: unknown exception"},
      {"fixture.Thrower.new().broken = 1", "fixture.Thrower: unknown exception"},
      {"given()", "host callback: unknown exception"},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_NE(ErrorText(code).find(expected), std::string::npos) << code << "\n" << ErrorText(code);
  }
}

TEST_F(TypeExportTest, SceneObjectsTravelAsWeakHandles) {
  testing_support::TestScene scene;
  engine::SceneObject& object = engine::SceneObject::Create("Hero");
  vm.DoString("hero = fixture.Host.Object('Hero')", "chunk");
  EXPECT_EQ(Eval("return hero.name"), "Hero");
  engine::SceneObject::Destroy(object);
  scene.Step();
  // The global hero still holds its handle. Its id no longer resolves, so the read ends in a Lua
  // error instead of touching the destroyed object.
  EXPECT_NE(ErrorText("return hero.name").find("was destroyed"), std::string::npos);
}

// Each callback shape: a Lua function made into a host callable and called
// from the host; and a host callable handed to Lua and called there.
TEST_F(TypeExportTest, CallbackTypesWorkInBothDirections) {
  using engine::script::AsHostCallable;
  using engine::script::AsLuaCallable;
  struct Case {
    const char* type;
    const char* luaFunction;                         // records its arguments in `seen`
    std::function<std::string(Exchange&)> hostCall;  // calls the taken Lua function; returns what it got back
    // The function it makes writes into the string passed in, so that string has to outlive each
    // call.
    std::function<std::shared_ptr<engine::script::HostFunction>(std::string&)> hostFunction;
    const char* luaCall;  // calls the host function `given`
    const char* expected;  // what the host function recorded
  };
  const std::vector<Case> cases = {
      {"fixture.Action", "function() seen = 'called' end",
       [](Exchange& e) { AsHostCallable<void>(e.taken)(); return std::string(); },
       [](std::string& out) { return AsLuaCallable<void>("fixture.Action", std::function<void()>([&out] { out = "called"; })); },
       "given()", "called"},
      {"fixture.Action<double>", "function(d) seen = tostring(d) end",
       [](Exchange& e) { AsHostCallable<void, double>(e.taken)(2.5); return std::string(); },
       [](std::string& out) {
         // std::to_string writes six decimals, so 0.25 is recorded as "0.250000".
         return AsLuaCallable<void, double>("fixture.Action<double>", std::function<void(double)>([&out](double d) { out = std::to_string(d); }));
       },
       "given(0.25)", "0.250000"},
      {"fixture.Action<string>", "function(s) seen = s end",
       [](Exchange& e) { AsHostCallable<void, std::string>(e.taken)("text"); return std::string(); },
       [](std::string& out) {
         return AsLuaCallable<void, std::string>("fixture.Action<string>", std::function<void(std::string)>([&out](std::string s) { out = s; }));
       },
       "given('abc')", "abc"},
      {"fixture.Action<bool>", "function(b) seen = tostring(b) end",
       [](Exchange& e) { AsHostCallable<void, bool>(e.taken)(true); return std::string(); },
       [](std::string& out) {
         return AsLuaCallable<void, bool>("fixture.Action<bool>", std::function<void(bool)>([&out](bool b) { out = b ? "yes" : "no"; }));
       },
       "given(false)", "no"},
      {"fixture.Action<object,string>", "function(o, s) seen = tostring(o) .. '/' .. s end",
       [](Exchange& e) { AsHostCallable<void, ScriptValue, std::string>(e.taken)(ScriptValue{3.0}, "x"); return std::string(); },
       [](std::string& out) {
         // An object parameter is a ScriptValue and can carry different kinds: the host passes the
         // number 3 to Lua, and Lua passes the string 'o' back, which joined with 'k' gives "ok".
         return AsLuaCallable<void, ScriptValue, std::string>(
             "fixture.Action<object,string>",
             std::function<void(ScriptValue, std::string)>([&out](ScriptValue o, std::string s) { out = std::get<std::string>(o) + s; }));
       },
       "given('o', 'k')", "ok"},
      {"fixture.Func<double,double,double>", "function(a, b) seen = tostring(a * b); return a * b end",
       [](Exchange& e) { return std::to_string(AsHostCallable<double, double, double>(e.taken)(3, 4)); },
       [](std::string& out) {
         return AsLuaCallable<double, double, double>("fixture.Func<double,double,double>",
                                                      std::function<double(double, double)>([&out](double a, double b) {
                                                        // Recording the sum checks the arguments, 1 + 2 = 3,
                                                        // while the returned value is checked by the assert
                                                        // in the Lua code.
                                                        out = std::to_string(a + b);
                                                        return a + b;
                                                      }));
       },
       "assert(given(1, 2) == 3)", "3.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // seen is cleared first; otherwise the value of the previous row would hide a function that
    // was not called.
    vm.DoString(std::string("seen = nil; fixture.Host.Take('") + c.type + "', " + c.luaFunction + ")", "take");
    // Must come before the Eval below, which puts its own function into exchange.taken.
    const std::string returned = c.hostCall(exchange);
    EXPECT_NE(Eval("return seen"), "nil");
    if (!returned.empty()) {
      // Only the Func row returns text: 3 * 4 = 12, written with six decimals. The other rows
      // return an empty string and skip this check.
      EXPECT_EQ(returned, "12.000000");
    }
    std::string recorded;
    // The host function refers to recorded, so it may be called only during this pass. The next
    // pass replaces the Lua global given before calling it.
    exchange.given = c.hostFunction(recorded);
    vm.DoString(std::string("given = fixture.Host.Give(); ") + c.luaCall, "give");
    EXPECT_EQ(recorded, c.expected);
  }
}

TEST_F(TypeExportTest, LuaErrorInsideAnAdapterReachesTheHostWithItsTraceback) {
  // The chunk has finished by the time the host calls the function, so the error rises through the
  // adapter and not through this DoString. The name deep in the traceback shows that the frames
  // inside the Lua function are kept.
  vm.DoString("local function deep() error('boom') end\n"
              "fixture.Host.Take('fixture.Action<string>', function(s) deep() end)",
              "adapter");
  auto call = engine::script::AsHostCallable<void, std::string>(exchange.taken);
  const auto error = ErrorOf([&] { call("x"); });
  EXPECT_NE(error.Message().find("adapter:1: boom"), std::string::npos);
  EXPECT_NE(error.Traceback().find("deep"), std::string::npos);
  // A host error inside a host function called from Lua reaches Lua as an error.
  exchange.given = engine::script::AsLuaCallable<void, double>(
      "fixture.Action<double>", std::function<void(double)>([](double) { throw engine::StateError("host failed"); }));
  // ErrorText catches only a ScriptError, so the StateError must have been turned into a Lua error
  // on its way through.
  EXPECT_NE(ErrorText("fixture.Host.Give()(1)").find("host failed"), std::string::npos);
}

TEST_F(TypeExportTest, CallAfterDisposalIsAnErrorNotACrash) {
  vm.DoString("fixture.Host.Take('fixture.Action', function() end)", "chunk");
  // A second owner, so the callback outlives the disposal and is destroyed only after both resets
  // below.
  auto callback = exchange.taken;
  vm.Dispose();
  EXPECT_FALSE(callback->IsCallable());
  EXPECT_THROW(callback->Call({}), engine::StateError);
  EXPECT_THROW(engine::script::AsHostCallable<void>(callback)(), engine::StateError);
  exchange.taken.reset();
  callback.reset();  // releasing after disposal touches no closed state
}

TEST_F(TypeExportTest, ReleasingTheLastCopyFreesTheRegistryReference) {
  // Collecting first keeps earlier garbage out of the baseline, which Lua counts in kilobytes.
  vm.DoString("collectgarbage(); base = collectgarbage('count')", "chunk");
  for (int i = 0; i < 200; ++i) {
    vm.DoString("fixture.Host.Take('fixture.Action', function() local t = {} for k = 1, 100 do t[k] = k end end)",
                "chunk");
    exchange.taken.reset();
  }
  // The margin of 20 KB over 200 rounds is about 102 bytes a round, too little for a function and
  // its compiled code to be kept each time.
  EXPECT_EQ(Eval("collectgarbage(); collectgarbage(); return collectgarbage('count') < base + 20"), "true");
}

// Uses its own VM without the fixture, whose SetUp would already have made the first export.
// g_exchange is null here, so no Lua code runs.
TEST(TypeExportOnceTest, SecondExportOfOneVmIsRefused) {
  RegisterFixtureTypes();
  engine::script::LuaVm vm;
  vm.ExportTypes({&FixtureList()});
  EXPECT_THROW(vm.ExportTypes({&FixtureList()}), engine::StateError);
}

}  // namespace
