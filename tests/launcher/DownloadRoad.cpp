/*
 * Runs the launcher inside a player on a virtual clock and then compares what it left on disk with
 * the server's manifest. A Launch prepares the settings, builds the player and steps it through
 * RunUntil, which paces, steps, records the tip and tests the condition in that order. State, byte
 * counts and screen texts are read through the static LauncherMain::s_Instance, so they describe
 * the current launcher, with fallback values when there is none. The functions after the class
 * need no running launch: they work from the data folder, the CDN folder or a manifest already
 * read.
 */
#include "tests/launcher/DownloadRoad.h"

#include <chrono>
#include <thread>

#include "examples/SampleRelease.h"
#include "launcher/LauncherMain.h"
#include "tests/launcher/LauncherMainProbe.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/AppFolder.h"
#include "tests/testing/TempDir.h"

namespace road {
namespace {

namespace fs = std::filesystem;
using Launcher::FileMgr;
using Launcher::LoadState;

// Real time a frame leaves a resumable job's worker. A job that shows no
// progress for the 30 s limit (about 930 frames) then had close to 2 s of
// real time: far more than a loopback transfer needs, so only a real stall
// times out.
constexpr auto kResumableFrameRealTime = std::chrono::milliseconds(2);
constexpr int kNetWaitMilliseconds = 10;  // as the player's back-to-back mode

// The manifest at `path`; none when it is missing or does not parse.
std::unique_ptr<FileMgr> ManifestAt(const fs::path& path) {
  if (!fs::exists(path)) return nullptr;
  auto manifest = std::make_unique<FileMgr>();
  if (!manifest->InitWithString(testing_support::ReadFile(path))) return nullptr;
  return manifest;
}

// Calls `visit(entry)` for every entry of the manifest (holes skipped).
template <class Visit>
void ForEachEntry(const FileMgr& manifest, Visit visit) {
  for (const engine::json::NodePtr& entry : manifest.Entries()) {
    // A hole is a null pointer, so it has to be ruled out before the node is asked anything.
    if (entry && entry->IsObject() && entry->Has("NM")) visit(*entry);
  }
}

// A component of the node at `pathInScreen` of the bound loading screen, or none.
template <class T>
T* InScreen(const std::string& pathInScreen) {
  // Each step may come up empty: no launcher yet, no screen bound, no such node, or a node without
  // a T. Callers get a null pointer for all of these and turn it into their own fallback.
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  engine::SceneObject* screen = launcher ? launcher->BoundLoadingScreen() : nullptr;
  engine::SceneObject* node = screen ? screen->GetTransform().Find(pathInScreen) : nullptr;
  return node ? node->Get<T>() : nullptr;
}

}  // namespace

Launch::Launch(const fs::path& appFolder, const fs::path& dataFolder, Mode mode, engine::NetworkReachability network)
    : mode_(mode) {
  player::AppFolder app = player::LoadAppFolder(appFolder, dataFolder);
  // The switch and the network have to be set before the Player is built from `app` below.
  if (mode == Mode::Resumable) app.settings.switches["resumableDownloads"] = "true";
  app.settings.network = network;
  player::PlayerOptions options;
  options.clock = player::ClockMode::Virtual;
  player_ = std::make_unique<player::Player>(app, options);
}

Launch::~Launch() = default;

// The condition is tested only after a frame, so one that already holds still costs a frame, and a
// `maxSeconds` of 0 runs none and returns false. The limit is checked before each frame, so the
// last one may end past it.
bool Launch::RunUntil(const std::function<bool()>& done, double maxSeconds, Pace pace) {
  const double end = Now() + maxSeconds;
  while (Now() < end) {
    Pause(pace);
    player_->Step();
    // Recorded before `done` is tested, so the tip of the frame that ends the run is in the list
    // too.
    Observe();
    if (done()) return true;
  }
  return false;
}

bool Launch::RunToFinished(double maxSeconds) {
  return RunUntil([this] { return State() == LoadState::Finished; }, maxSeconds);
}

void Launch::RunFor(double seconds, Pace pace) {
  // The condition never holds, so RunUntil always ends by time and its false result means nothing
  // here.
  RunUntil([] { return false; }, seconds, pace);
}

void Launch::Pause(Pace pace) {
  if (pace == Pace::BackToBack) return;
  auto* net = player_->GetEngine().FindService<engine::net::NetService>();
  if (net && net->ActiveCount() > 0) {
    // This waits in real time and leaves the virtual clock alone, so a slow transfer uses up less
    // of the launcher's time limits.
    net->Wait(kNetWaitMilliseconds);
    return;
  }
  const LoadState state = State();
  // Sleeps only in the two states where a job's worker may be busy; in other states frames follow
  // each other without delay.
  if (mode_ == Mode::Resumable && (state == LoadState::InLoading || state == LoadState::WaitingDownLoadThread)) {
    std::this_thread::sleep_for(kResumableFrameRealTime);
  }
}

void Launch::Observe() {
  std::string tip = Tip();
  // Only changes are kept: frames showing A, A, B, A leave three records, and TimesShown(A) is
  // then 2. The first frame is recorded even when its tip is empty.
  if (tips_.empty() || tips_.back().text != tip) tips_.push_back({Now(), std::move(tip)});
}

LoadState Launch::State() const {
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  return launcher ? launcher->GetState() : LoadState::Idle;
}

std::int64_t Launch::BytesReceived() const {
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  return launcher ? Launcher::LauncherMainProbe::BytesReceived(*launcher) : -1;
}

int Launch::TimesShown(const std::string& tip) const {
  int count = 0;
  for (const ShownTip& shown : tips_) count += shown.text == tip ? 1 : 0;
  return count;
}

std::string Launch::Text(const std::string& pathInScreen) const {
  engine::Text* text = InScreen<engine::Text>(pathInScreen);
  return text ? text->text : std::string();
}

float Launch::SliderValue(const std::string& pathInScreen) const {
  engine::Slider* slider = InScreen<engine::Slider>(pathInScreen);
  return slider ? slider->Value() : -1;
}

engine::SceneObject* Launch::Active(const std::string& path) { return engine::SceneObject::Find(path); }

bool Launch::Press(const std::string& path) {
  engine::SceneObject* object = Active(path);
  engine::Button* button = object ? object->Get<engine::Button>() : nullptr;
  // False also when the button is there but Click reports false.
  return button && button->Click();
}

// ---- the store against the server ------------------------------------------------

std::unique_ptr<FileMgr> ServerManifest(const fs::path& cdnRoot) {
  return ManifestAt(examples::ReleaseFolder(cdnRoot) / "files.ini");
}

std::vector<std::string> ReleaseFiles(const FileMgr& server) {
  std::vector<std::string> names;
  ForEachEntry(server, [&](const engine::json::Node& entry) { names.push_back(entry.Get("NM")->AsString()); });
  return names;
}

fs::path Store(const fs::path& dataFolder) { return dataFolder / "BundleDB"; }

std::vector<std::string> StoreMismatches(const fs::path& dataFolder, const FileMgr& server) {
  std::vector<std::string> mismatches;
  ForEachEntry(server, [&](const engine::json::Node& entry) {
    const std::string& name = entry.Get("NM")->AsString();
    // The path is built from "NM" alone, without "SD", so a release file in another "SD" folder
    // would be looked for in the wrong place.
    const fs::path copy = Store(dataFolder) / name;
    // The file test comes first, so a missing file or a folder under that name counts as a
    // mismatch and is never hashed. Extra files in the store go unnoticed, as only the server's
    // entries are visited.
    if (!fs::is_regular_file(copy) || engine::crypto::Md5HexOfFile(copy.string()) != entry.Get("SI")->AsString()) {
      mismatches.push_back(name);
    }
  });
  return mismatches;
}

int DoneOnDisk(const fs::path& dataFolder, const FileMgr& server) {
  const std::unique_ptr<FileMgr> local = ManifestAt(Store(dataFolder) / "files.ini");
  if (!local) return 0;
  int done = 0;
  ForEachEntry(*local, [&](const engine::json::Node& entry) {
    const engine::json::NodePtr theirs = server.GetFile(entry.Get("SD")->AsString(), entry.Get("NM")->AsString());
    // An entry the server does not list has no counterpart and is not counted. Neither is one with
    // an old sign, or one with the right sign whose state is not None.
    const bool current = theirs && entry.Get("SI")->AsString() == theirs->Get("SI")->AsString();
    if (current && entry.Get("ST")->AsInt() == static_cast<int>(FileMgr::FileState::None)) ++done;
  });
  return done;
}

int VersionOnDisk(const fs::path& dataFolder) {
  const std::unique_ptr<FileMgr> local = ManifestAt(Store(dataFolder) / "files.ini");
  // A manifest that does not parse gives -1 as well, just like a missing one.
  return local ? local->GetVerNum() : -1;
}

std::vector<std::string> PartialFiles(const fs::path& dataFolder) {
  std::vector<std::string> partial;
  // The directory iterator throws on a folder that does not exist, which is the case before
  // anything was stored.
  if (!fs::exists(Store(dataFolder))) return partial;
  for (const auto& entry : fs::recursive_directory_iterator(Store(dataFolder))) {
    // The extension is what follows the last dot, so "music.bank.download" matches. Only the file
    // name is kept, without its subfolder.
    if (entry.path().extension() == ".download") partial.push_back(entry.path().filename().string());
  }
  return partial;
}

}  // namespace road
