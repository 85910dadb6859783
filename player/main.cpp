// startshell: the headless player.
//
//   startshell run <app-folder> [--fps N] [--fast] [--seconds S] [--data DIR]
//                               [--until-finished] [--no-panel]
//   startshell demo             the sample app's whole start-up
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "player/AppFolder.h"
#include "player/Player.h"

namespace {

constexpr const char* kUsage =
    "usage: startshell run <app-folder> [--fps N] [--fast] [--seconds S] [--data DIR]\n"
    "                                   [--until-finished] [--no-panel]\n"
    "       startshell demo\n";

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
      c.options.fast = true;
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

int Run(const Command& c, const std::vector<std::string>& commandLine) {
  player::AppFolder app = player::LoadAppFolder(c.app, c.data);
  app.settings.commandLine = commandLine;
  const auto start = std::chrono::steady_clock::now();
  player::Player p(app, c.options);
  const player::RunOutcome outcome = p.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("startshell: %s after %llu frames, %.1f s\n", std::string(player::ToString(outcome)).c_str(),
              static_cast<unsigned long long>(p.Frames()), seconds);
  return outcome == player::RunOutcome::TimedOut && c.options.stopWhenFinished ? 1 : 0;
}

int Demo(const std::vector<std::string>& commandLine) {
  Command c;
  c.app = std::string(STARTSHELL_EXAMPLES_DIR) + "/app";
  const auto data = std::filesystem::temp_directory_path() / ("startshell-demo-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  c.data = data.string();
  c.options.panelOut = stdout;
  c.options.fast = true;
  c.options.stopWhenFinished = true;
  c.options.maxSeconds = 60;
  const int rc = Run(c, commandLine);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  std::printf("startshell demo: %s\n", rc == 0 ? "the start-up reached Finished" : "the start-up did not finish");
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<std::string> commandLine(argv, argv + argc);
  try {
    if (!args.empty() && args[0] == "demo" && args.size() == 1) return Demo(commandLine);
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
