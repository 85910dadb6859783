// The bridge's results to the game's entry object (LauncherMain::s_MainBhvObj).
#pragma once

#include <string>

namespace bridge {

// Sends `message` with `text` to the entry object. Before the hand-over
// (no entry object yet) nothing is sent and the result is not kept: the
// caller's own log line is all that remains of it.
void SendToEntry(const char* message, const std::string& text);

}  // namespace bridge
