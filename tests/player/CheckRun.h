// Helpers for the check's reliability tests: the sample release served by a
// loopback CDN beside the sample app (SampleSite), and one launch of that app
// through the player on the virtual clock, stepped frame by frame, that notes
// what the loading screen and the log showed on the way (CheckRun).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "examples/SampleRelease.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/hotupdate/SystemModules.h"
#include "platform/net/NetService.h"
#include "platform/ui/Text.h"
#include "player/AppFolder.h"
#include "player/Player.h"
#include "tests/testing/AppPackage.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/LoopbackCdn.h"
#include "tests/testing/TempDir.h"

namespace check_run {

namespace fs = std::filesystem;
using Launcher::LauncherMain;
using Launcher::LoadState;

inline const std::string kManifestPath = "/AssetsBundles/android/files.ini";
inline const std::string kVersionPath = "/AssetsBundles/android/gameversion.ini";
inline const std::string kEmptyManifest = "{'Size':0,'Files':[],'VerNum':0}";

// The sample release (version 1) on a loopback CDN, the sample app pointing
// at it, and a data folder for the runs.
class SampleSite {
 public:
  SampleSite() {
    engine::SetLogMirror(false);
    examples::WriteSampleCdn(CdnRoot(), cdn.BaseUrl(), 1);
    examples::WriteSampleApp(AppFolder(), ConfigUrl());
  }

  fs::path CdnRoot() const { return temp.Path() / "cdn"; }
  fs::path AppFolder() const { return temp.Path() / "app"; }
  fs::path DataFolder() const { return temp.Path() / "data"; }
  fs::path Store() const { return DataFolder() / "BundleDB"; }
  std::string ConfigUrl() const { return cdn.BaseUrl() + "/qh.json"; }

  // The launcher configuration naming `domainUrl` and `ipUrl` as the remote configuration.
  static std::string LauncherConfig(const std::string& domainUrl, const std::string& ipUrl) {
    return "{\"CDN_URL\": \"" + domainUrl + "\", \"CDN_IP\": \"" + ipUrl + "\"}";
  }
  // Rewrites the app package as the sample's, with this launcher
  // configuration and packaged manifest (an empty optional leaves the entry
  // out): the release's two loading-screen bundles and the system modules.
  void WritePackage(const std::optional<std::string>& launcherConfig,
                    const std::optional<std::string>& packagedManifest) const {
    testing_support::AppPackage package;
    if (launcherConfig) package.Add("assets/LauncherConfig.json", *launcherConfig);
    if (packagedManifest) package.Add("assets/BundleDB/files.ini", *packagedManifest);
    for (const char* bundle : {"bgloading.orbel", "launcherui.orbel"}) {
      package.Add(std::string("assets/BundleDB/") + bundle,
                  testing_support::ReadFile(examples::ReleaseFolder(CdnRoot()) / bundle));
    }
    for (const std::string& name : engine::hotupdate::SystemModuleNames()) {
      package.Add("assets/BundleDB/" + name + ".bytes", engine::hotupdate::SystemModuleBytes(name));
    }
    package.Write(AppFolder() / "package.apk");
  }
  // The names of the release's files (beside its manifest and version file).
  std::set<std::string> ReleaseFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(examples::ReleaseFolder(CdnRoot()))) {
      const std::string name = entry.path().filename().string();
      if (name != "files.ini" && name != "gameversion.ini") names.insert(name);
    }
    return names;
  }
  // Writes a file into the local store (relative to "BundleDB").
  void WriteStoreFile(const std::string& relative, const std::string& content) const {
    testing_support::WriteFile(Store() / relative, content);
  }

  testing_support::TempDir temp;
  testing_support::LoopbackCdn cdn{(fs::create_directories(temp.Path() / "cdn"), temp.Path() / "cdn")};
};

// One launch, frame by frame. Frames last 1/32 s, so every retry time of the
// check falls on a frame and clock times compare exactly.
class CheckRun {
 public:
  static constexpr double kFps = 32;

  CheckRun(const SampleSite& site, engine::Platform platform = engine::Platform::Android, bool resumable = false)
      : CheckRun(site, platform, Options(), resumable) {}
  CheckRun(const SampleSite& site, engine::Platform platform, const player::PlayerOptions& options,
           bool resumable = false)
      : player_(App(site, platform, resumable), options) {}

  // The options of a launch whose Run() ends a few frames after the
  // hand-over, at the forced store update, or after `maxSeconds` of clock time.
  static player::PlayerOptions UntilFinished(double maxSeconds) {
    player::PlayerOptions options = Options();
    options.stopWhenFinished = true;
    options.maxSeconds = maxSeconds;
    return options;
  }

  // Runs one frame and notes what it showed.
  void Step() {
    player_.Step();
    if (auto* net = player_.GetEngine().FindService<engine::net::NetService>(); net && net->ActiveCount() > 0) {
      net->Wait(10);  // lets loopback replies arrive without spending clock time
    }
    const LoadState now = State();
    if (IsErrorState(now) && now != last_) errorEntries.push_back(Now());
    last_ = now;
    if (logs.Count("ResetAfterError") > static_cast<int>(retries.size())) retries.push_back(Now());
    const std::string line = ErrorLine();
    if (!line.empty() && (errorLines.empty() || errorLines.back() != line)) errorLines.push_back(line);
    statesSeen.push_back(now);
  }
  // Steps until `done` holds; false when `seconds` of clock time passed first.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double end = Now() + seconds;
    while (!done()) {
      if (Now() >= end) return false;
      Step();
    }
    return true;
  }
  bool StepUntilState(LoadState state, double seconds) {
    return StepUntil([&] { return State() == state; }, seconds);
  }

  static bool IsErrorState(LoadState state) { return static_cast<int>(state) > 100; }
  LoadState State() const {
    const LauncherMain* launcher = LauncherMain::s_Instance;
    return launcher ? launcher->GetState() : LoadState::Idle;
  }
  LauncherMain& Launcher() const { return *LauncherMain::s_Instance; }
  double Now() const { return player_.ClockSeconds(); }
  std::string ErrorLine() const { return ScreenText("Loading/Text_Error"); }
  std::string Tip() const { return ScreenText("Loading/TipStr"); }
  player::Player& GetPlayer() { return player_; }

  testing_support::LogCapture logs;   // made before the player: sees the whole run
  std::vector<double> errorEntries;   // clock time of each entry into an error state
  std::vector<double> retries;        // clock time of each retry ("ResetAfterError")
  std::vector<std::string> errorLines;  // the error line's texts, in the order shown
  std::vector<LoadState> statesSeen;  // the state after each frame

 private:
  static player::AppFolder App(const SampleSite& site, engine::Platform platform, bool resumable) {
    player::AppFolder app = player::LoadAppFolder(site.AppFolder(), site.DataFolder());
    app.settings.platform = platform;
    if (resumable) app.settings.switches["resumableDownloads"] = "true";
    return app;
  }
  static player::PlayerOptions Options() {
    player::PlayerOptions options;
    options.clock = player::ClockMode::Virtual;
    options.fps = kFps;
    return options;
  }
  std::string ScreenText(const char* path) const {
    const LauncherMain* launcher = LauncherMain::s_Instance;
    engine::SceneObject* ui = launcher ? launcher->BoundLoadingScreen() : nullptr;
    engine::SceneObject* node = ui ? ui->GetTransform().Find(path) : nullptr;
    engine::Text* text = node ? node->Get<engine::Text>() : nullptr;
    return text ? text->text : std::string();
  }

  player::Player player_;
  LoadState last_ = LoadState::Idle;
};

}  // namespace check_run
