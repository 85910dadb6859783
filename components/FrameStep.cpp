/*
 * Holds the timing and wrap rules; callers keep the index and last-change time.
 */
#include "components/FrameStep.h"

#include "platform/engine/Time.h"

namespace framestep {

bool Due(float lastChange, float interval) {
  return engine::Time::RealSecondsSinceStart() - lastChange > interval;
}

int Wrapped(int index, std::size_t count) {
  // With count 3, index 3 gives 0; so does an empty list, which callers rule out first.
  return index < 0 || static_cast<std::size_t>(index) >= count ? 0 : index;
}

}  // namespace framestep
