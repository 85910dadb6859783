// startshell: the headless player.
//
//   startshell run <app-folder> [--fps N] [--fast] [--seconds S] [--data DIR]
//                               [--until-finished] [--no-panel]
//   startshell demo [--keep DIR] the sample app's whole start-up
//
// The exit code of `run` is its verdict's (player/RunReport.h); 2 is a usage
// error and 1 a failure of the player itself.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Gui.h"
#include "examples/SampleRelease.h"
#include "examples/Showcase.h"
#include "examples/StaticServer.h"
#include "examples/render-showcase/ShowcaseTrace.h"
#include "launcher/FileMgr.h"
#include "player/AppFolder.h"
#include "player/Player.h"

namespace {

constexpr const char* kUsage =
    "usage: startshell run <app-folder> [--fps N] [--fast] [--seconds S] [--data DIR]\n"
    "                                   [--until-finished] [--no-panel]\n"
    "       startshell demo [--keep DIR]\n";

struct Command {
  std::string app;
  std::string data;
  player::PlayerOptions options;
};

double NumberArg(const std::vector<std::string>& args, std::size_t& i, const std::string& flag) {
  if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a number");
  const std::string& text = args[++i];
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !(value > 0)) {
    throw std::invalid_argument(flag + " needs a positive number, got \"" + text + "\"");
  }
  return value;
}

Command ParseRun(const std::vector<std::string>& args) {
  Command c;
  c.options.panelOut = stdout;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--fps") {
      c.options.fps = NumberArg(args, i, a);
    } else if (a == "--seconds") {
      c.options.maxSeconds = NumberArg(args, i, a);
    } else if (a == "--fast") {
      c.options.clock = player::ClockMode::RealFast;
    } else if (a == "--until-finished") {
      c.options.stopWhenFinished = true;
    } else if (a == "--no-panel") {
      c.options.panelOut = nullptr;
    } else if (a == "--data") {
      if (i + 1 >= args.size()) throw std::invalid_argument("--data needs a folder");
      c.data = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      throw std::invalid_argument("unknown option " + a);
    } else if (c.app.empty()) {
      c.app = a;
    } else {
      throw std::invalid_argument("more than one app folder given");
    }
  }
  if (c.app.empty()) throw std::invalid_argument("no app folder given");
  return c;
}

// Runs one launch of an app folder and prints its summary line; `afterRun`
// looks at the scene before it ends.
player::RunReport Launch(const Command& c, const std::vector<std::string>& commandLine,
                         const std::function<void()>& afterRun = {}) {
  examples::RegisterShowcase();  // the two showcase apps' sample behaviours
  examples::RegisterRenderShowcase();
  player::AppFolder app = player::LoadAppFolder(c.app, c.data);
  app.settings.commandLine = commandLine;
  player::Player p(app, c.options);
  p.Run();
  if (afterRun) afterRun();
  const player::RunReport report = p.Report();
  std::printf("startshell: %s\n", report.Summary().c_str());
  std::fflush(stdout);
  return report;
}

int Run(const Command& c, const std::vector<std::string>& commandLine) { return Launch(c, commandLine).ExitCode(); }

// Every file of the release is in the store with the server's sign.
bool StoreHoldsRelease(const std::filesystem::path& release, const std::filesystem::path& store) {
  bool ok = true;
  for (const auto& entry : std::filesystem::directory_iterator(release)) {
    const std::string name = entry.path().filename().string();
    if (name == "files.ini" || name == "gameversion.ini") continue;
    const std::string stored = (store / name).string();
    if (Launcher::FileMgr::GetMD5HashFromFile(stored) != Launcher::FileMgr::GetMD5HashFromFile(entry.path().string())) {
      std::printf("startshell demo: %s differs from the release\n", stored.c_str());
      ok = false;
    }
  }
  return ok;
}

// The diagnostic log begins with its header and holds the third launch only.
bool DiagnosticLogHoldsLastLaunch(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return false;
  const std::string text = engine::ReadWholeFile(file);
  const std::string rule = " [Log] :  " + std::string(66, '=') + "\n";
  const std::size_t lineEnd = text.find('\n');
  return lineEnd != std::string::npos && text.substr(0, lineEnd + 1).ends_with(rule) &&
         text.find("GameDll.MainBehaviour: launch 3") != std::string::npos &&
         text.find("GameDll.MainBehaviour: launch 2") == std::string::npos;
}

bool Expect(bool ok, const char* what) {
  std::printf("startshell demo: %s %s\n", ok ? "ok  " : "FAIL", what);
  return ok;
}

// The folder given to --keep: made when missing; it must be new or empty,
// since the demo fills it.
std::filesystem::path KeepFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path path = fs::absolute(dir);
  std::error_code error;
  if (fs::exists(path, error) && (!fs::is_directory(path, error) || !fs::is_empty(path, error))) {
    throw std::invalid_argument("--keep " + dir + ": not a new or empty folder");
  }
  fs::create_directories(path);
  return path;
}

// The sample release served on loopback, launched three times: a first
// launch that downloads everything, a second that finds the store current
// by the version file, and a third after a release that changed one file.
// It works in a temporary folder, removed at the end, or in `keep`.
int Demo(const std::vector<std::string>& commandLine, const std::string& keep) {
  namespace fs = std::filesystem;
  const fs::path work =
      keep.empty() ? fs::temp_directory_path() / ("startshell-demo-" + std::to_string(getpid())) : KeepFolder(keep);
  if (keep.empty()) fs::remove_all(work);
  const fs::path cdn = work / "cdn";
  fs::create_directories(cdn);
  examples::StaticServer server(cdn);
  engine::SetLogMirror(false);
  examples::WriteSampleCdn(cdn, server.BaseUrl(), 1);
  engine::SetLogMirror(true);
  examples::WriteSampleApp(work / "app", server.BaseUrl() + "/qh.json");

  Command c;
  c.app = (work / "app").string();
  c.data = (work / "data").string();
  c.options.panelOut = stdout;
  c.options.clock = player::ClockMode::RealFast;
  c.options.stopWhenFinished = true;
  c.options.maxSeconds = 60;
  const std::size_t releaseFiles = static_cast<std::size_t>(std::distance(
      fs::directory_iterator(examples::ReleaseFolder(cdn)), fs::directory_iterator())) - 2;

  int luaMainRuns = 0;  // the sample scripts' main says so when it runs
  int gameLogins = 0;    // the sample game module got its login result through the channel bridge
  int gamePays = 0;      // and its pay result
  bool tokenShown = false;
  std::vector<std::string> launches;  // the game module's launch counts from its record file
  int purchases = 0;                  // the Lua purchase functions' lines, receipt exact
  int failedPurchases = 0;
  int clickDrawn = 0;  // launches whose GUI drew the debug button
  int copies = 0;      // its copies made by the input script's press, over every launch
  const auto lookAtScene = [&] {
    for (const engine::GuiItem& item : engine::Gui::DrawList()) clickDrawn += item.text == "Click";
    const engine::Scene& scene = engine::Engine::Current().GetScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) copies += scene.GetRoot(i).Name() == "Spark";
  };
  const int watch = engine::AddLogCallback([&](const std::string& message, const std::string&, engine::LogType) {
    if (message.starts_with("GameDll.MainBehaviour: launch ")) launches.push_back(message.substr(30));
    if (message == "[main] BuyYuanbao_OnPurchaseSuccess receipt-1: it's paid") ++purchases;
    if (message == "[main] BuyYuanbao_OnPurchaseFail xx") ++failedPurchases;
    if (message.starts_with("[main] main.lua ran")) ++luaMainRuns;
    if (message.starts_with("GameDll.MainBehaviour: OnMessageLoginResult {'uid':'10001','token':'***'")) ++gameLogins;
    if (message == "GameDll.MainBehaviour: OnMessagePayResult {\"result\":\"true\"}") ++gamePays;
    if (message.find("sample-login-token") != std::string::npos) tokenShown = true;
  });
  std::printf("\n== launch 1: a fresh install of release 1\n");
  const player::RunReport first = Launch(c, commandLine, lookAtScene);
  std::printf("\n== launch 2: the same release again\n");
  const player::RunReport second = Launch(c, commandLine, lookAtScene);
  engine::SetLogMirror(false);  // the release build lists every file it signs
  examples::WriteSampleCdn(cdn, server.BaseUrl(), 2, {{"items.cfg", "[{\"id\": 1, \"name\": \"item 1\", \"price\": 40}]\n"}});
  engine::SetLogMirror(true);
  std::printf("\n== launch 3: release 2, with one changed file\n");
  const player::RunReport third = Launch(c, commandLine, lookAtScene);

  engine::RemoveLogCallback(watch);
  std::printf("\n");
  using player::Verdict;
  bool ok = Expect(first.GetVerdict() == Verdict::Updated && first.files == static_cast<int>(releaseFiles),
                   "launch 1 updated: it downloaded and verified every file of the release");
  ok &= Expect(second.GetVerdict() == Verdict::UpToDate && second.check == player::CheckResult::UpToDateByVersionFile &&
                   second.files == 0,
               "launch 2 was up to date by the version file");
  ok &= Expect(third.GetVerdict() == Verdict::Updated && third.files == 1, "launch 3 updated just the changed file");
  ok &= Expect(first.ExitCode() == 0 && second.ExitCode() == 0 && third.ExitCode() == 0 && luaMainRuns == 3,
               "every launch attached the game's entry component, ran the Lua main and would exit 0");
  ok &= Expect(gameLogins == 3 && gamePays == 3 && !tokenShown,
               "every launch's game module logged in and paid through the channel bridge, no token in the log");
  ok &= Expect(purchases == 3 && failedPurchases == 3,
               "every launch bought in the store: the Lua purchase function got the receipt with its quote exactly, "
               "and the failing purchase its failure text");
  ok &= Expect(launches == std::vector<std::string>{"1", "2", "3"}, "the game module counted 1, 2, 3 launches in its record file");
  ok &= Expect(clickDrawn == 3 && copies == 3, "the debug button \"Click\" was drawn and the input script's press made its copy");
  ok &= Expect(DiagnosticLogHoldsLastLaunch(fs::path(c.data) / "BundleDB" / "kq_demo.log"),
               "the diagnostic log holds the last launch behind its header");
  ok &= Expect(StoreHoldsRelease(examples::ReleaseFolder(cdn), fs::path(c.data) / "BundleDB"),
               "the store holds release 2, every file with the server's sign");
  if (keep.empty()) {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  } else {
    std::printf("startshell demo: kept in %s: the app folder app/, the release cdn/AssetsBundles/android/, "
                "the store data/BundleDB/\n", work.c_str());
  }
  std::printf("startshell demo: %s\n", ok ? "the update road and the app services ran as they should"
                                          : "the update road or the app services went wrong");
  return ok ? 0 : 1;
}

// `demo` and its options: the folder given to --keep, or "".
std::string ParseDemo(const std::vector<std::string>& args) {
  if (args.size() == 1) return {};
  if (args.size() == 3 && args[1] == "--keep" && !args[2].empty()) return args[2];
  throw std::invalid_argument(args.size() >= 2 && args[1] == "--keep" ? "--keep needs a folder"
                                                                      : "unknown demo option " + args[1]);
}

}  // namespace

int main(int argc, char** argv) {
  // Log lines reach stderr a frame at a time, in one write: the player
  // flushes after each frame and before each line of its own on stdout.
  static char logLines[1 << 16];
  std::setvbuf(stderr, logLines, _IOFBF, sizeof logLines);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<std::string> commandLine(argv, argv + argc);
  try {
    if (!args.empty() && args[0] == "demo") return Demo(commandLine, ParseDemo(args));
    if (!args.empty() && args[0] == "run") return Run(ParseRun(args), commandLine);
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "startshell: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startshell: %s\n", e.what());
    return 1;
  }
}
