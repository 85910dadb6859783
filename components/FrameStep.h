// framestep: the frame advance that AnimImage and AnimCursor share: a
// change is due once more than `interval` seconds of real time have passed
// since the last one; the next index wraps to 0 past the last frame.
#pragma once

#include <cstddef>

namespace framestep {

bool Due(float lastChange, float interval);
// The index to show now (m_Index wrapped to 0 when past `count`).
int Wrapped(int index, std::size_t count);

}  // namespace framestep
