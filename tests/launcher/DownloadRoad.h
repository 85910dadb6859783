// DownloadRoad: one launch of the sample app through the player on the
// virtual clock, for the tests of the download and verification road: the
// download mode and the network are the app's run settings, frames run until
// a condition holds, every tip shown is recorded with its clock time, and the
// local store is checked against the server's manifest.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "launcher/LoadState.h"
#include "platform/engine/Application.h"
#include "player/Player.h"

namespace engine {
class SceneObject;
}

namespace road {

enum class Mode { Engine, Resumable };

// How frames are paced against real time.
enum class Pace {
  // Downloads get real time to progress between frames: the network service's
  // wait while engine transfers are in flight, a short sleep while a resumable
  // job may be running (its worker thread is not on the virtual clock).
  LetTransfersRun,
  // Frames back to back: for waits that nothing real can shorten (a stall
  // held by the server).
  BackToBack,
};

struct ShownTip {
  double atSeconds;  // clock time of the frame that showed it
  std::string text;
};

class Launch {
 public:
  Launch(const std::filesystem::path& appFolder, const std::filesystem::path& dataFolder, Mode mode,
         engine::NetworkReachability network = engine::NetworkReachability::LocalArea);
  ~Launch();
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  // Runs frames until `done` holds after one (true) or `maxSeconds` of clock time passed (false).
  bool RunUntil(const std::function<bool()>& done, double maxSeconds, Pace pace = Pace::LetTransfersRun);
  bool RunToFinished(double maxSeconds = 900);
  // Runs `seconds` of clock time.
  void RunFor(double seconds, Pace pace = Pace::LetTransfersRun);

  Launcher::LoadState State() const;
  double Now() const { return player_->ClockSeconds(); }
  // Bytes received by the running download; -1 without one.
  std::int64_t BytesReceived() const;
  // Files verified so far (the launcher's "Loaded File" lines).
  int Verified() const { return player_->Report().files; }
  const std::vector<ShownTip>& Tips() const { return tips_; }
  int TimesShown(const std::string& tip) const;

  // Texts of the bound loading screen (below "launcherui"); "" when absent.
  std::string Tip() const { return Text("Loading/TipStr"); }
  std::string ErrorLine() const { return Text("Loading/Text_Error"); }
  std::string Text(const std::string& pathInScreen) const;
  // The value of a bar of the loading screen; -1 when absent.
  float SliderValue(const std::string& pathInScreen) const;
  // An active object of the scene by its path, or none.
  static engine::SceneObject* Active(const std::string& path);
  // Clicks the button of the active object at `path`; false when there is none.
  static bool Press(const std::string& path);

 private:
  void Pause(Pace pace);
  void Observe();

  Mode mode_;
  std::unique_ptr<player::Player> player_;
  std::vector<ShownTip> tips_;
};

// The server's manifest of the sample release below `cdnRoot`.
std::unique_ptr<Launcher::FileMgr> ServerManifest(const std::filesystem::path& cdnRoot);
// The release's file names in manifest order (the order they are fetched in).
std::vector<std::string> ReleaseFiles(const Launcher::FileMgr& server);

// The local store of a data folder ("BundleDB", which holds the local manifest "files.ini").
std::filesystem::path Store(const std::filesystem::path& dataFolder);
// Names of the release files whose copy in the store is missing or differs
// from the server's sign.
std::vector<std::string> StoreMismatches(const std::filesystem::path& dataFolder, const Launcher::FileMgr& server);
// Entries of the local manifest on disk that are done (state None) and carry
// the server's sign; 0 when no manifest was written.
int DoneOnDisk(const std::filesystem::path& dataFolder, const Launcher::FileMgr& server);
// The version number of the local manifest on disk; -1 when none was written.
int VersionOnDisk(const std::filesystem::path& dataFolder);
// Partial files (".download") left in the store.
std::vector<std::string> PartialFiles(const std::filesystem::path& dataFolder);

}  // namespace road
