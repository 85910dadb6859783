// Player: runs an app folder headless, frame by frame — at a fixed frame
// rate on the real clock, back to back as fast as the work allows, or on a
// virtual clock stepped by a fixed frame time (the test driver). It stops
// on a quit request, when the launcher reaches Finished or the forced store
// update waits for the user (when asked), or after a given time; then it
// checks the store against the server's manifest for the run's verdict.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "player/AppFolder.h"
#include "player/InputScript.h"
#include "player/LaunchWatch.h"
#include "player/LoadingPanel.h"
#include "player/RunReport.h"

namespace player {

// How the player's frames follow time.
enum class ClockMode {
  RealPaced,  // real clock, one frame every 1/fps seconds
  RealFast,   // real clock, no waiting between frames
  Virtual,    // virtual clock advanced by 1/fps per frame, no waiting
};

struct PlayerOptions {
  double fps = 30;                 // frames per second (frame time of the virtual clock)
  ClockMode clock = ClockMode::RealPaced;
  double maxSeconds = 0;           // stop after this much clock time; 0: no limit
  bool stopWhenFinished = false;   // stop once the launcher reached Finished and the hand-over ran,
                                   // or once the forced store update waits for the user
  std::FILE* panelOut = nullptr;   // where the loading screen is drawn; nullptr: not drawn
};

// Registers every component type the player's scenes may use (once).
void RegisterComponents();

class Player {
 public:
  // Configures the application from `app`, starts an engine and loads the scene.
  Player(const AppFolder& app, PlayerOptions options);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Runs one frame (advancing the virtual clock first, in virtual time).
  void Step();
  // Runs frames until an outcome, then checks the store for the verdict.
  RunOutcome Run();
  // The test driver's press: clicks the button of the active object at
  // `path` (a name or an "a/b" path, as SceneObject::Find). False, with a
  // warning naming the path, when no active object is there, it carries no
  // button, or the button ignores the press (not interactable or disabled).
  bool Press(std::string_view path);
  // The test driver's press of a GUI button by its label, as drawn in the
  // last frame: the pointer moves to its centre and the left button is
  // pressed there in the next frame and released in the one after. False,
  // with a warning, when no button of that label was drawn.
  bool PressGui(std::string_view label);
  // What the run did so far; the store is checked (`store`) only once Run() ended.
  RunReport Report() const;
  std::uint64_t Frames() const { return frames_; }
  double ClockSeconds() const { return clock_->NowSeconds(); }
  engine::Engine& GetEngine() { return *engine_; }
  engine::VirtualClock* Virtual() { return virtual_; }

 private:
  RunOutcome RunUntilDone();
  bool LauncherFinished() const;
  void WaitForWork();
  void CheckStoreForVerdict();
  void DrawGui();

  PlayerOptions options_;
  std::unique_ptr<engine::Clock> clock_;
  engine::VirtualClock* virtual_ = nullptr;
  std::unique_ptr<engine::Engine> engine_;
  LoadingPanel panel_;
  InputReplay input_;
  std::string lastGui_;
  std::uint64_t frames_ = 0;
  LaunchWatch watch_;
  RunOutcome outcome_ = RunOutcome::TimedOut;
  std::optional<StoreCheck> store_;
  int logCallback_ = 0;
};

}  // namespace player
