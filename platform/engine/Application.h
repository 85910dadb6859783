// Application services: what the app knows of its platform, package, paths,
// network, screen and process. Process-wide, like the app itself: the player
// (or a test) configures it once per run with Configure().
#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <optional>
#include <vector>

namespace engine {

enum class Platform { Android, IOS, Windows, Editor };

enum class NetworkReachability { NotReachable, Cellular, LocalArea };

// The sleep time-out value that keeps the screen on.
inline constexpr int kSleepNever = -1;

struct AppSettings {
  Platform platform = Platform::Android;
  std::string identifier = "com.example.startshell";  // package identifier
  std::string version = "1.0.0";                       // package version text
  std::string dataPath;            // the app package's data location (the package file on Android)
  std::string persistentDataPath;  // the writable per-app folder
  NetworkReachability network = NetworkReachability::LocalArea;
  int screenWidth = 1920;
  int screenHeight = 1080;
  bool fullScreen = true;
  std::vector<std::string> commandLine;  // program path first
  std::string deviceModel = "headless";
  std::string deviceName = "startshell";
  std::string operatingSystem = "Linux";
  std::string deviceUniqueIdentifier = "0";
  std::string processorType = "headless";
  int systemMemorySize = 0;                  // megabytes
  std::string graphicsDeviceName = "none";   // the headless player draws nothing
  int graphicsMemorySize = 0;                // megabytes
  // The local date and time that the wall clock reads, "2026-12-30 10:36:01";
  // empty: the system's.
  std::string localTime;
  // Switches of the run that the system's own code reads by name (text values).
  std::map<std::string, std::string> switches;
};

struct ProcessStart {
  std::string file;
  std::string arguments;  // one text, split at blanks
  std::string workingFolder;
};

class Application {
 public:
  // Replaces the settings and clears the run state (quit, opened URLs, ...).
  static void Configure(AppSettings settings);
  static const AppSettings& Settings();
  static AppSettings& MutableSettings();

  static Platform GetPlatform();
  static bool InEditor();
  static const std::string& Identifier();
  static const std::string& Version();
  static const std::string& DataFolder();
  static const std::string& PersistentFolder();
  static NetworkReachability Network();
  static int ScreenWidth();
  static int ScreenHeight();
  static bool FullScreen();
  static const std::vector<std::string>& CommandLine();
  // A switch of the run by name; nothing when the run does not set it.
  static std::optional<std::string> Switch(const std::string& name);

  // Opening a URL is recorded and logged; the headless player has no browser.
  static void OpenUrl(const std::string& url);
  static const std::vector<std::string>& OpenedUrls();

  // A quit request takes effect when the current frame ends, unless cancelled.
  static void RequestQuit();
  static void CancelQuitRequest();
  static bool QuitRequested();
  static int CancelQuitRequestCount();

  static void SetSleepTimeout(int seconds);  // kSleepNever keeps the screen on
  static int SleepTimeout();

  // Starts a process (posix_spawn). Returns false and logs when it cannot start.
  static bool StartProcess(const ProcessStart& start);
  static const std::vector<ProcessStart>& StartedProcesses();
  // Tests set this off to record process starts without spawning anything.
  static void SetSpawnProcesses(bool on);
};

std::string_view ToString(Platform platform);
std::string_view ToString(NetworkReachability network);

}  // namespace engine

namespace engine {

// The engine's own settings-store key names for the screen and graphics.
namespace settings_keys {
inline constexpr const char* kFullScreenMode = "screen.fullScreenMode";
inline constexpr const char* kResolutionHeight = "screen.resolutionHeight";
inline constexpr const char* kResolutionWidth = "screen.resolutionWidth";
inline constexpr const char* kGraphicsQuality = "graphics.quality";
}  // namespace settings_keys

}  // namespace engine
