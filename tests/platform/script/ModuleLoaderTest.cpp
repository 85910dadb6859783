// LuaVm's host module loaders: the name a loader writes back as the module's
// chunk name, failing loaders and modules, the empty module, the order of the
// loaders before Lua's own searchers, and a loader that disposes its VM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/Errors.h"
#include "platform/script/LuaVm.h"
#include "tests/platform/script/LuaVmFixture.h"

namespace {

using engine::script::ScriptError;
using script_testing::LuaVmFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ModuleLoaderTest = LuaVmFixture;

// Serves the modules "ui/<name>" under the chunk name <name>, from `sources`.
engine::script::LuaVm::Loader UiLoader(std::function<std::string(const std::string&)> sources, int* asked) {
  // The closure owns sources but only points at the counter, so the counter must live as long as
  // modules are being required.
  return [sources = std::move(sources), asked](std::string& name) -> std::optional<std::string> {
    // Declining comes before the count and the renaming, so asked counts only the modules served
    // here.
    if (!name.starts_with("ui/")) return std::nullopt;
    ++*asked;
    // Writing through the reference is what sets the chunk name: "ui/login" becomes "login", and
    // sources is asked for the short name too.
    name = name.substr(3);
    return sources(name);
  };
}

TEST_F(ModuleLoaderTest, TheRewrittenNameIsTheModulesChunkName) {
  int asked = 0;
  vm.AddLoader(UiLoader(
      [](const std::string& name) {
        // Inside a module, "..." starts with the name given to require, not the rewritten one. The
        // message therefore mixes both: "broken:2:" from the chunk name, "ui/broken" from the
        // argument.
        return name == "login" ? "print('login ran')\nreturn {}" : "local M = {}\nerror('broken ' .. ...)";
      },
      &asked));
  vm.DoString("require('ui/login')\nrequire('ui/login')", "main");
  EXPECT_THAT(Messages(), ElementsAre("login ran"));  // loaded once: Lua keeps the module
  const ScriptError error = ErrorOf([&] { vm.DoString("require('ui/broken')", "main"); });
  EXPECT_EQ(error.Message(), "broken:2: broken ui/broken");
  EXPECT_THAT(error.Traceback(), HasSubstr("broken:2: in main chunk"));
  EXPECT_THAT(error.Traceback(), HasSubstr("main:1:"));
  // One request for login, whose second require finds the loaded module, and one for broken.
  EXPECT_EQ(asked, 2);
}

struct BadModule {
  std::string_view why;
  std::function<std::optional<std::string>()> answer;
  std::string_view message;  // a part of the require's error message
};

TEST_F(ModuleLoaderTest, AFailingModuleFailsItsRequireAfterTheCodeBeforeItRan) {
  // The first two rows fail inside the loader, the last two when Lua loads the source it returned.
  const BadModule kModules[] = {
      {"loader throws", []() -> std::optional<std::string> { throw engine::FormatError("not valid Base64"); },
       "error loading module 'bad': not valid Base64"},
      {"loader throws a non-standard exception", []() -> std::optional<std::string> { throw 42; },
       "error loading module 'bad': unknown exception"},
      {"syntax error", [] { return std::string("x = = 1"); }, "bad:1:"},
      {"binary chunk", [] { return std::string("\x1bLua"); }, "attempt to load a binary chunk"},
  };
  for (const auto& [why, answer, message] : kModules) {
    // Each row needs its own VM: a shared one would keep before defined and would still have the
    // loaders of earlier rows ahead of the new one.
    engine::script::LuaVm fresh;
    fresh.AddLoader([&answer](std::string&) { return answer(); });
    const ScriptError error =
        ErrorOf([&] { fresh.DoString("function before() end\nrequire('bad')\nfunction after() end", "main"); });
    EXPECT_THAT(error.Message(), HasSubstr(std::string(message))) << why;
    // The chunk's statements run in order: before is assigned, require raises, and the assignment
    // of after is never reached.
    EXPECT_TRUE(fresh.GetGlobalFunction("before")) << why;
    EXPECT_FALSE(fresh.GetGlobalFunction("after")) << why;
  }
}

TEST_F(ModuleLoaderTest, AnEmptySourceLoadsAsAnEmptyModule) {
  // An empty string is an answer, unlike nullopt, which passes the request on.
  vm.AddLoader([](std::string&) { return std::string(); });
  vm.DoString("print(require('empty'), package.loaded.empty)", "main");
  // A module that returns nothing is stored as true, so require and package.loaded agree.
  EXPECT_THAT(Messages(), ElementsAre("true\ttrue"));
}

TEST_F(ModuleLoaderTest, LoadersAnswerInOrderBeforeLuasOwnSearchers) {
  vm.AddLoader([](std::string& name) -> std::optional<std::string> {
    if (name == "shared") return "return 'first'";
    // The change made by a declining loader must be dropped: the second loader still sees "other"
    // and "preloaded".
    name = "rewritten by a loader that declined";
    return std::nullopt;
  });
  vm.AddLoader([](std::string& name) -> std::optional<std::string> {
    if (name == "preloaded") return std::nullopt;
    return "return 'second ' .. select(2, ...)";
  });
  // shared shows a host loader winning over package.preload, other shows the second loader being
  // asked, and preloaded, declined by both, falls through to Lua. The extra parentheses cut the
  // last require to one result, since print would otherwise show any further ones.
  vm.DoString("package.preload.shared = function() return 'preload' end\n"
              "package.preload.preloaded = function() return 'preload' end\n"
              "print(require('shared'), require('other'), (require('preloaded')))",
              "main");
  EXPECT_THAT(Messages(), ElementsAre("first\tsecond other\tpreload"));
}

TEST_F(ModuleLoaderTest, AMissingModuleNamesTheHostLoaders) {
  vm.AddLoader([](std::string&) { return std::nullopt; });
  const ScriptError error = ErrorOf([&] { vm.DoString("require('nowhere')", "main"); });
  EXPECT_THAT(error.Message(), HasSubstr("module 'nowhere' not found"));
  EXPECT_THAT(error.Message(), HasSubstr("no module 'nowhere' from the host loaders"));
}

TEST_F(ModuleLoaderTest, ALoaderCannotDisposeTheVmThatAskedIt) {
  vm.AddLoader([this](std::string&) -> std::optional<std::string> {
    // This runs inside the DoString below, so Dispose throws, the return is not reached and the
    // error becomes that of the require.
    vm.Dispose();
    return "";
  });
  const ScriptError error = ErrorOf([&] { vm.DoString("require('m')", "main"); });
  EXPECT_THAT(error.Message(), HasSubstr("Dispose while Lua code of this VM runs"));
  EXPECT_FALSE(vm.IsDisposed());
  vm.DoString("print('still open')", "main");
  EXPECT_THAT(Messages(), ElementsAre("still open"));
}

TEST_F(ModuleLoaderTest, AddLoaderRefusesAnEmptyLoader) {
  // The refusal comes at registration, not at the first require.
  EXPECT_THROW(vm.AddLoader(nullptr), engine::ArgumentError);
}

}  // namespace
