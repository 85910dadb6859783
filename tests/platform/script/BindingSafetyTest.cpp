// What no script may do to the host through the binding: host calls made by
// finalisers while another host call pushes its results, userdata the host
// did not make passed off as host values, and a VM that replaces itself while
// its own code runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/script/Adapters.h"
#include "platform/script/HostTypes.h"
#include "tests/platform/script/LuaVmFixture.h"

namespace {

using engine::script::BindingList;
using engine::script::HostKind;
using engine::script::HostType;
using engine::script::HostTypes;
using engine::script::LuaVm;
using engine::script::ScriptArgs;
using engine::script::ScriptResult;
using engine::script::ScriptValue;
using engine::script::ScriptValues;

// Registers a few host types by hand, exports them to Lua VMs and runs scripts that try to upset
// the binding. safety.Vec and safety.Point both wrap this struct, the first as a box, the second
// inside the userdata, so the type name and not the C++ type tells them apart. Most checks sit in
// the scripts: a failed assert makes DoString throw, which fails the test. The replacement test
// works on a separate VM in g_vm, since safety.Host.Replace destroys the VM held there. Types have
// to be registered before ExportTo names them.
struct Vec {
  double x = 0;
};

// The VM that `safety.Host.Replace` replaces, and the callback it keeps.
std::unique_ptr<LuaVm> g_vm;
std::shared_ptr<engine::script::LuaCallback> g_kept;

void ExportTo(LuaVm& vm);

void RegisterSafetyTypes() {
  HostType vec{"safety.Vec", HostKind::Value, {}, {}, {}, {}, {}};
  vec.constructors = {{"new", {"double"}, [](ScriptArgs a) -> ScriptResult {
                         return {engine::script::Box("safety.Vec", Vec{engine::script::NumberArg(a, 0)})};
                       }}};
  vec.methods = {{"Add", {"safety.Vec"}, [](ScriptArgs a) -> ScriptResult {
                    // Argument 0 is the object itself, though the parameter list names just the
                    // other operand; in a constructor, argument 0 is the first parameter.
                    const Vec& v = engine::script::BoxArg<Vec>(a, 0, "safety.Vec");
                    const Vec& w = engine::script::BoxArg<Vec>(a, 1, "safety.Vec");
                    return {engine::script::Box("safety.Vec", Vec{v.x + w.x})};
                  }}};
  vec.fields = {{"x", [](const ScriptValue& self) -> ScriptValue {
                   return engine::script::BoxArg<Vec>({self}, 0, "safety.Vec").x;
                 },
                 nullptr},
                {"copy", [](const ScriptValue& self) -> ScriptValue {
                   return engine::script::Box("safety.Vec", engine::script::BoxArg<Vec>({self}, 0, "safety.Vec"));
                 },
                 nullptr}};
  HostTypes::Register(std::move(vec));

  // The same, held in Lua's userdata itself.
  HostType point{"safety.Point", HostKind::Value, {}, {}, {}, {}, {}};
  point.constructors = {{"new", {"double"}, [](ScriptArgs a) -> ScriptResult {
                           return {engine::script::Box("safety.Point", Vec{engine::script::NumberArg(a, 0)})};
                         }}};
  point.methods = {{"Shift", {"double"}, [](ScriptArgs a) -> ScriptResult {
                      // BoxArg gives a reference to the stored value, so += changes what Lua
                      // holds; Moved below leaves it alone and returns a new value.
                      engine::script::BoxArg<Vec>(a, 0, "safety.Point").x += engine::script::NumberArg(a, 1);
                      return {};
                    }},
                   {"Moved", {"double"}, [](ScriptArgs a) -> ScriptResult {
                      const Vec& p = engine::script::BoxArg<Vec>(a, 0, "safety.Point");
                      return {engine::script::Box("safety.Point", Vec{p.x + engine::script::NumberArg(a, 1)})};
                    }}};
  point.fields = {{"x",
                   [](const ScriptValue& self) -> ScriptValue {
                     return engine::script::BoxArg<Vec>({self}, 0, "safety.Point").x;
                   },
                   [](const ScriptValue& self, const ScriptValue& v) {
                     engine::script::BoxArg<Vec>({self}, 0, "safety.Point").x = engine::script::NumberArg({v}, 0);
                   }}};
  // Has to come before Register, which takes point by move: the change must be in the type when it
  // is handed over.
  engine::script::HoldInline<Vec>(point);
  HostTypes::Register(std::move(point));

  HostType host{"safety.Host", HostKind::Static, {}, {}, {}, {}, {}};
  host.statics = {{"Text", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                     return {engine::script::TextArg(a, 0) + " back"};
                   }},
                  {"Keep", {"safety.Action"}, [](ScriptArgs a) -> ScriptResult {
                     g_kept = engine::script::CallbackArg(a, 0, "safety.Action");
                     return {};
                   }},
                  {"Maker", {}, [](ScriptArgs) -> ScriptResult {
                     // Hands Lua a host function as a value: maker(3) runs the C++ lambda and
                     // yields a box with x = 3. The signature registered for safety.Maker, number
                     // to object, matches double and ScriptValue here.
                     return {engine::script::AsLuaCallable<ScriptValue, double>(
                         "safety.Maker", std::function<ScriptValue(double)>([](double x) {
                           return engine::script::Box("safety.Vec", Vec{x});
                         }))};
                   }},
                  // Replaces the VM held in g_vm by a new one, as the Lua host does.
                  {"Replace", {}, [](ScriptArgs) -> ScriptResult {
                     // make_unique finishes first; the assignment then stores the new VM and
                     // destroys the old LuaVm object while the Lua code that called Replace is
                     // still running. That code must be able to go on once this member returns.
                     g_vm = std::make_unique<LuaVm>();
                     ExportTo(*g_vm);
                     return {};
                   }}};
  HostTypes::Register(std::move(host));
  HostTypes::Register(engine::script::CallbackType{"safety.Action", {}, ""});
  HostTypes::Register(engine::script::CallbackType{"safety.Maker", {"number"}, "object"});
}

void ExportTo(LuaVm& vm) {
  // Static so that the pointer handed to a VM stays valid after this function returns.
  static const BindingList list{{"safety.Vec", "safety.Point", "safety.Host"}, {"safety.Action", "safety.Maker"}, {}};
  vm.ExportTypes({&list});
}

class BindingSafetyTest : public script_testing::LuaVmFixture {
 protected:
  void SetUp() override {
    RegisterSafetyTypes();
    ExportTo(vm);
  }
  void TearDown() override {
    // Both globals outlive a test. The callback goes first, while its VM still exists; it may also
    // be a function of the fixture's vm, left by a script that called Keep.
    g_kept.reset();
    g_vm.reset();
  }
};

// A finaliser's host call replaces no state of the host call that is pushing
// its results or reading its arguments when the collector runs it.
TEST_F(BindingSafetyTest, FinalisersThatCallTheHostDuringAHostCall) {
  struct Case {
    const char* what;
    const char* loop;  // runs 2000 times with `i`; finalisers call the host meanwhile
  };
  // `loop` is pasted in behind the making of a garbage table, so a finaliser can run while the
  // host call allocates. The asserts compare with i, which would expose a result mixed up with the
  // finaliser's -1 or 'g back'.
  const Case cases[] = {
      {"a constructor's box", "local v = safety.Vec.new(i) assert(v.x == i)"},
      {"a value held inline", "local p = safety.Point.new(i):Moved(1) p.x = p.x + 1 assert(p.x == i + 2)"},
      {"a method's box", "local v = safety.Vec.new(i):Add(safety.Vec.new(1)) assert(v.x == i + 1)"},
      {"a field's box", "local v = safety.Vec.new(i).copy assert(v.x == i)"},
      {"a text result", "assert(safety.Host.Text('t' .. i) == 't' .. i .. ' back')"},
      {"a host callback's box", "assert(maker(i).x == i)"},
      {"a function argument", "safety.Host.Keep(function() return i end)"},
      {"an error", "assert(not pcall(safety.Vec.new, 'not a number'))"},
  };
  // One pushes a box, one a text, and one raises an error inside its own pcall, as the constructor
  // gets no number.
  const char* finalisers[] = {"safety.Vec.new(-1)", "safety.Host.Text('g')", "pcall(safety.Vec.new)"};
  for (const Case& c : cases) {
    for (const char* finaliser : finalisers) {
      SCOPED_TRACE(std::string(c.what) + " / " + finaliser);
      // Each of the 24 pairs makes 2000 tables with finalisers on the main stack, then 2000 more
      // in a coroutine, which has a stack of its own.
      const std::string code = std::string("maker = safety.Host.Maker()\n") +
                               "local gc = { __gc = function() " + finaliser + " end }\n"
                               "local function run() for i = 1, 2000 do setmetatable({}, gc) " + c.loop +
                               " end end\n"
                               "run()\n"
                               "coroutine.wrap(run)()\n";
      EXPECT_NO_THROW(vm.DoString(code, "gc")) << c.what;
    }
  }
}

// Userdata the host did not make are refused as host values, whatever
// metatable a script gives them; host metatables stay out of reach.
TEST_F(BindingSafetyTest, ValuesTheHostDidNotMakeAreCleanErrors) {
  // forged puts a host metatable on a file handle, a userdata of Lua's io library, and expects
  // `use` to raise. pcall returns control so that the handle's own metatable can be put back,
  // without which f:close() would not be found. The global v, with x = 2, and the three metatables
  // serve the cases below.
  vm.DoString("v = safety.Vec.new(2)\n"
              "host_mt = debug.getmetatable(v)\n"
              "point_mt = debug.getmetatable(safety.Point.new(1))\n"
              "fn_mt = debug.getmetatable(safety.Host.Maker())\n"
              // Runs `use` on a file handle that carries the metatable `mt`; the error text.
              "function forged(mt, use)\n"
              "  local f = io.tmpfile()\n"
              "  local own = debug.getmetatable(f)\n"
              "  debug.setmetatable(f, mt)\n"
              "  local ok, err = pcall(use, f)\n"
              "  debug.setmetatable(f, own)\n"
              "  f:close()\n"
              "  assert(not ok, 'no error')\n"
              "  return tostring(err)\n"
              "end",
              "forge");
  struct Case {
    const char* what;
    const char* code;  // raises when it fails
  };
  // The cases share one VM, so those that swap a metatable or an upvalue put the old one back. In
  // "collected as a host value" __gc may return quietly; error('collected') then supplies the
  // failure forged expects, and what matters is that the handle survives. A second __gc on the
  // same box must do no harm. Upvalues of 1e6, 'x' or -1 must raise errors that pcall catches.
  const Case cases[] = {
      {"a field read", "assert(forged(host_mt, function(f) return f.x end):find('safety.Vec expected, got nil', 1, true))"},
      {"a field write", "forged(host_mt, function(f) f.x = 1 end)"},
      {"a method on it", "forged(host_mt, function(f) return f:Add(v) end)"},
      {"as an argument", "forged(host_mt, function(f) return v:Add(f) end)"},
      {"as a host callback", "forged(fn_mt, function(f) return f(1) end)"},
      {"as a value held inline", "assert(forged(point_mt, function(f) return f.x end):find('safety.Point expected, got nil', 1, true))\n"
                                 "forged(point_mt, function(f) f.x = 3 end)\n"
                                 "forged(point_mt, function(f) f:Shift(1) end)"},
      {"an inline value of another type", "local p = safety.Point.new(1) debug.setmetatable(p, host_mt)\n"
                                          "assert(not pcall(function() return p.x end))\n"
                                          "debug.setmetatable(p, point_mt) assert(p.x == 1)"},
      {"collected as a host value", "forged(host_mt, function(f) host_mt.__gc(f) error('collected') end)"},
      {"a host value of another kind", "local m = safety.Host.Maker() debug.setmetatable(m, host_mt)\n"
                                       "assert(not pcall(function() return m.x end))\n"
                                       "debug.setmetatable(m, fn_mt) assert(m(3).x == 3)"},
      {"a value finalised by hand", "local w = safety.Vec.new(5) host_mt.__gc(w) host_mt.__gc(w)\n"
                                    "assert(not pcall(function() return w.x end))"},
      {"the metatable hidden", "assert(type(getmetatable(v)) ~= 'table')\n"
                               "assert(not pcall(setmetatable, v, {}))"},
      // Scripts may rewrite the binding's closures' upvalues too.
      {"a member's number replaced", "local f = safety.Vec.new local _, n = debug.getupvalue(f, 1)\n"
                                     "debug.setupvalue(f, 1, 1e6) local ok = pcall(f, 1)\n"
                                     "debug.setupvalue(f, 1, 'x') local ok2 = pcall(f, 1)\n"
                                     "debug.setupvalue(f, 1, n) assert(not ok and not ok2 and f(1).x == 1)"},
      {"an accessor's upvalues replaced", "local index = host_mt.__index\n"
                                          "local _, n = debug.getupvalue(index, 1) local _, t = debug.getupvalue(index, 2)\n"
                                          "debug.setupvalue(index, 1, -1) local ok = pcall(function() return v.x end)\n"
                                          "debug.setupvalue(index, 1, n) debug.setupvalue(index, 2, 5)\n"
                                          "local ok2 = pcall(function() return v.x end)\n"
                                          "debug.setupvalue(index, 2, t) assert(not ok and not ok2 and v.x == 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NO_THROW(vm.DoString(c.code, "forge")) << c.what;
  }
}

// A VM that its own code replaces is closed once the outermost call into it
// returns; no call reaches it after, and nothing of it leaks.
TEST_F(BindingSafetyTest, AVmReplacedByItsOwnCodeClosesOnceTheOutermostCallReturns) {
  struct Case {
    const char* what;
    std::function<void(LuaVm& old)> drive;
    bool closing;  // the request comes while the VM closes: no order to check
  };
  const Case cases[] = {
      {"a chunk", [](LuaVm& old) { old.DoString("go()", "chunk"); }, false},
      {"a called function", [](LuaVm& old) { old.Call(*old.GetGlobalFunction("go")); }, false},
      {"a host callback", [](LuaVm&) { g_kept->Call({}); }, false},
      {"a finaliser in a tick",
       [](LuaVm& old) {
         old.DoString("arm()", "chunk");
         // The object that arm() drops is finalised at some later tick. The condition is checked
         // before each Tick, so the loop makes no call on old once it has been replaced; 100000
         // bounds the wait.
         for (int i = 0; i < 100000 && g_vm.get() == &old; ++i) old.Tick();
       },
       false},
      {"a finaliser while closing",
       [](LuaVm& old) {
         old.DoString("closer = setmetatable({}, { __gc = function() go() end })", "chunk");
         // reset empties g_vm before it destroys the VM, so the new VM that the finaliser's
         // Replace stores there remains afterwards.
         g_vm.reset();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_vm = std::make_unique<LuaVm>();
    ExportTo(*g_vm);
    // The global `keep` holds its object until the VM closes, so 'old closed' marks that moment.
    // 'after' is printed by the statement following Replace, which shows that the running code
    // goes on.
    g_vm->DoString("keep = setmetatable({}, { __gc = function() print('old closed') end })\n"
                   "function go() safety.Host.Replace() print('after') end\n"
                   "function arm() setmetatable({}, { __gc = function() go() end }) end\n"
                   "safety.Host.Keep(function() go() end)",
                   "setup");
    // Kept for comparing addresses, as the object is gone after drive. A new VM cannot have the
    // same address, since it is built while the old one still occupies its memory.
    LuaVm* old = g_vm.get();
    logs.Clear();
    c.drive(*old);
    ASSERT_TRUE(g_vm && g_vm.get() != old) << c.what;
    EXPECT_FALSE(g_vm->IsDisposed());
    const std::vector<std::string> messages = Messages();
    if (c.closing) {
      EXPECT_EQ(messages.size(), 2u);
    } else {
      // 'after' comes first because closing waits until go() and the calls around it have
      // returned.
      EXPECT_EQ(messages, (std::vector<std::string>{"after", "old closed"}));
    }
    EXPECT_THROW(g_kept->Call({}), engine::StateError) << "the old VM's callback reaches a closed VM";
    g_kept.reset();
  }
}

// A value held inline is one value in Lua, whichever name reaches it; what a
// member or a field changes in it stays; the host keeps copies of its own.
TEST_F(BindingSafetyTest, AValueHeldInlineKeepsTheChangesMembersMake) {
  // p and q name one userdata: x is 1, then 4 through q, then 4 + 2 = 6 through Shift. Moved gives
  // a separate value, 6 + 1 = 7, so r.x = 0 leaves p at 6.
  vm.DoString("local p = safety.Point.new(1) local q = p\n"
              "q.x = 4 assert(p.x == 4)\n"
              "p:Shift(2) assert(q.x == 6)\n"
              "local r = p:Moved(1) assert(r.x == 7 and p.x == 6)\n"
              "r.x = 0 assert(p.x == 6)\n"
              "assert(debug.getmetatable(p).__gc == nil)",
              "inline");
}

}  // namespace
