// Clocks and the frame's time values. A run reads real time from a Clock: the
// player uses RealClock, tests a VirtualClock they advance by hand, so a test
// can step minutes of a stalled download in a millisecond. The engine updates
// the frame values once per frame (Engine::RunFrame).
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock was made.
  virtual double NowSeconds() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  double NowSeconds() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
 public:
  double NowSeconds() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

// The frame's time values, as the engine last set them.
class Time {
 public:
  // Real seconds since start-up, read from the clock now (not once per frame).
  static float RealSecondsSinceStart();
  // Game time since play began (follows the time scale), at this frame.
  static float GameSeconds();
  static float FrameSeconds();          // game seconds of this frame
  static float RealFrameSeconds();  // real seconds of this frame
  static float GameSpeed();
  static void SetGameSpeed(float scale);
  static std::uint64_t FrameNumber();
  // Integer in [min, max) from the engine's random source (seeded per run).
  static int RandomInt(int min, int max);
  static void SeedRandom(unsigned seed);

  // Engine side: install a clock for a run and advance the frame values.
  static void Start(const Clock* clock);
  static void Stop();
  static void BeginFrame();
  static double RealNow();  // double-precision real time, for schedulers
  static double GameNow();  // double-precision game time
};

}  // namespace engine
