// Scripts that misuse the binding, run through the whole player against the
// sample release: the release's script bundle is replaced by one whose main
// replaces its own machine, or passes a file handle off as a host value. The
// run finishes, with a clean machine swap or a clean Lua error in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "examples/SampleRelease.h"
#include "examples/StaticServer.h"
#include "launcher/ScriptKey.h"
#include "platform/engine/Log.h"
#include "player/AppFolder.h"
#include "player/Player.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/TempDir.h"
#include "tools/Release.h"

namespace {

namespace fs = std::filesystem;

// The script bundle of one module "main" with `source`.
std::string MainBundle(const fs::path& folder, const std::string& source) {
  fs::create_directories(folder);
  std::ofstream(folder / "main.lua") << source;
  const auto bytes = release::PackScriptBundle(folder, Launcher::kScriptKey);
  return {bytes.begin(), bytes.end()};
}

TEST(LuaScriptRunTest, MisusingScriptsEndInACleanSwapOrACleanLuaError) {
  struct Case {
    const char* what;
    const char* main;
    const char* logged;  // a line the run logs
    int mainRuns;
  };
  const Case cases[] = {
      {"main replaces its own machine",
       "print('main ran')\n"
       "if not engine.SceneObject.Find('Replaced') then\n"
       "  engine.SceneObject.Create('Replaced')\n"
       "  engine.SceneObject.Find('Launcher'):SendMessage('StartLoadLua')\n"
       "  print('asked for a new machine')\n"
       "end\n",
       "asked for a new machine", 2},
      {"a file handle passed off as a vector",
       "print('main ran')\n"
       "local f = io.tmpfile()\n"
       "local own = debug.getmetatable(f)\n"
       "debug.setmetatable(f, debug.getmetatable(engine.Vector3.new(1, 2, 3)))\n"
       "print('forged read', pcall(function() return f.x end))\n"
       "debug.setmetatable(f, own) f:close()\n",
       "forged read\tfalse\tengine.Vector3: LUA: argument 1: engine.Vector3 expected, got nil", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SetLogMirror(false);
    testing_support::TempDir temp;
    const fs::path cdn = temp.Path() / "cdn";
    fs::create_directories(cdn);
    examples::StaticServer server(cdn);
    examples::WriteSampleCdn(cdn, server.BaseUrl(), 1, {{"luasrc.orbel", MainBundle(temp.Path() / "lua", c.main)}});
    examples::WriteSampleApp(temp.Path() / "app", server.BaseUrl() + "/qh.json");
    testing_support::LogCapture logs;
    player::PlayerOptions options;
    options.clock = player::ClockMode::Virtual;
    options.stopWhenFinished = true;
    options.maxSeconds = 60;
    player::Player p(player::LoadAppFolder(temp.Path() / "app", temp.Path() / "data"), options);
    EXPECT_EQ(p.Run(), player::RunOutcome::Finished) << logs.Dump();
    EXPECT_EQ(logs.Count("main ran", engine::LogType::Log), c.mainRuns) << logs.Dump();
    EXPECT_EQ(logs.Count(c.logged, engine::LogType::Log), 1) << logs.Dump();
    EXPECT_EQ(logs.CountOfType(engine::LogType::Exception), 0) << logs.Dump();
    EXPECT_EQ(logs.Count("LUA", engine::LogType::Error), 0) << logs.Dump();  // the Lua host's own errors
  }
}

}  // namespace
