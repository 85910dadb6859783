// The frame's time values. Game time accumulates in double precision and is
// handed out as float, as the system reads it.
#include "platform/engine/Time.h"

#include <random>

namespace engine {
namespace {

struct TimeState {
  const Clock* clock = nullptr;
  double lastReal = 0;
  double game = 0;
  double delta = 0;
  double unscaledDelta = 0;
  float scale = 1.0f;
  std::uint64_t frame = 0;
  std::mt19937 random{12345u};
};

TimeState& State() {
  static TimeState state;
  return state;
}

}  // namespace

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::Start(const Clock* clock) {
  TimeState& s = State();
  const auto random = s.random;
  s = TimeState{};
  s.random = random;
  s.clock = clock;
  s.lastReal = clock ? clock->NowSeconds() : 0;
}

void Time::Stop() { State().clock = nullptr; }

void Time::BeginFrame() {
  TimeState& s = State();
  const double now = RealNow();
  s.unscaledDelta = now - s.lastReal;
  s.lastReal = now;
  s.delta = s.unscaledDelta * s.scale;
  s.game += s.delta;
  ++s.frame;
}

double Time::RealNow() {
  const TimeState& s = State();
  return s.clock ? s.clock->NowSeconds() : 0;
}

double Time::GameNow() { return State().game; }
float Time::RealSecondsSinceStart() { return static_cast<float>(RealNow()); }
float Time::GameSeconds() { return static_cast<float>(State().game); }
float Time::FrameSeconds() { return static_cast<float>(State().delta); }
float Time::RealFrameSeconds() { return static_cast<float>(State().unscaledDelta); }
float Time::GameSpeed() { return State().scale; }
void Time::SetGameSpeed(float scale) { State().scale = scale < 0 ? 0 : scale; }
std::uint64_t Time::FrameNumber() { return State().frame; }

int Time::RandomInt(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> pick(min, max - 1);
  return pick(State().random);
}

void Time::SeedRandom(unsigned seed) { State().random.seed(seed); }

}  // namespace engine
