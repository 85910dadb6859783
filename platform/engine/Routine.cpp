// The timed waits of routines, read against the frame's clocks.
#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

namespace engine {

// Turns timed waits into predicates that capture a frame number or deadline at the co_await and
// read the clock again whenever they are called.
Routine::Wait Routine::promise_type::await_transform(NextFrame) {
  const std::uint64_t frame = Time::FrameNumber();
  return Wait{[frame] { return Time::FrameNumber() > frame; }};
}

// Even Seconds{0} suspends the routine, because the predicate is not empty; it then holds at its
// first check.
Routine::Wait Routine::promise_type::await_transform(Seconds wait) {
  const double until = Time::GameNow() + wait.value;
  return Wait{[until] { return Time::GameNow() >= until; }};
}

Routine::Wait Routine::promise_type::await_transform(RealSeconds wait) {
  const double until = Time::RealNow() + wait.value;
  return Wait{[until] { return Time::RealNow() >= until; }};
}

}  // namespace engine
