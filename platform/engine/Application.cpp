// Application services. All state is process-wide and main-thread only.
#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Log.h"

extern char** environ;

namespace engine {
namespace {

struct RunState {
  AppSettings settings;
  std::vector<std::string> openedUrls;
  std::vector<ProcessStart> started;
  bool quitRequested = false;
  int cancelQuitCount = 0;
  int sleepTimeout = 0;
  bool spawn = true;
};

RunState& State() {
  static RunState state;
  return state;
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; in >> part;) parts.push_back(part);
  return parts;
}

}  // namespace

void Application::Configure(AppSettings settings) {
  RunState& s = State();
  const bool spawn = s.spawn;
  s = RunState{};
  s.settings = std::move(settings);
  s.spawn = spawn;
}

const AppSettings& Application::Settings() { return State().settings; }
AppSettings& Application::MutableSettings() { return State().settings; }
Platform Application::GetPlatform() { return State().settings.platform; }
bool Application::InEditor() { return State().settings.platform == Platform::Editor; }
const std::string& Application::Identifier() { return State().settings.identifier; }
const std::string& Application::Version() { return State().settings.version; }
const std::string& Application::DataFolder() { return State().settings.dataPath; }
const std::string& Application::PersistentFolder() { return State().settings.persistentDataPath; }
NetworkReachability Application::Network() { return State().settings.network; }
int Application::ScreenWidth() { return State().settings.screenWidth; }
int Application::ScreenHeight() { return State().settings.screenHeight; }
bool Application::FullScreen() { return State().settings.fullScreen; }
const std::vector<std::string>& Application::CommandLine() { return State().settings.commandLine; }

std::optional<std::string> Application::Switch(const std::string& name) {
  const auto& switches = State().settings.switches;
  auto it = switches.find(name);
  if (it == switches.end()) return std::nullopt;
  return it->second;
}

void Application::OpenUrl(const std::string& url) {
  State().openedUrls.push_back(url);
  Log("APP: open URL " + url);
}

const std::vector<std::string>& Application::OpenedUrls() { return State().openedUrls; }

void Application::RequestQuit() { State().quitRequested = true; }

void Application::CancelQuitRequest() {
  State().quitRequested = false;
  ++State().cancelQuitCount;
}

bool Application::QuitRequested() { return State().quitRequested; }
int Application::CancelQuitRequestCount() { return State().cancelQuitCount; }
void Application::SetSleepTimeout(int seconds) { State().sleepTimeout = seconds; }
int Application::SleepTimeout() { return State().sleepTimeout; }

bool Application::StartProcess(const ProcessStart& start) {
  RunState& s = State();
  s.started.push_back(start);
  if (!s.spawn) return true;

  std::vector<std::string> args = SplitArguments(start.arguments);
  args.insert(args.begin(), start.file);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!start.workingFolder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, start.workingFolder.c_str());
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, start.file.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    LogError(ErrorText("APP", start.file, std::string("cannot start process: ") + std::strerror(rc)));
    return false;
  }
  Log("APP: started process " + start.file + " (pid " + std::to_string(pid) + ")");
  return true;
}

const std::vector<ProcessStart>& Application::StartedProcesses() { return State().started; }
void Application::SetSpawnProcesses(bool on) { State().spawn = on; }

std::string_view ToString(Platform platform) {
  switch (platform) {
    case Platform::Android: return "Android";
    case Platform::IOS: return "IOS";
    case Platform::Windows: return "Windows";
    case Platform::Editor: return "Editor";
  }
  return "Android";
}

std::string_view ToString(NetworkReachability network) {
  switch (network) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::Cellular: return "Cellular";
    case NetworkReachability::LocalArea: return "LocalArea";
  }
  return "NotReachable";
}

}  // namespace engine
