// Stand-ins for the bridge operations that the launcher already calls. Each
// keeps the contract the launcher relies on and does no more; the channel
// bridge replaces them.
#include "bridge/Channel.h"
#include "bridge/ChannelPort.h"

namespace Launcher {

void Channel::Init() {}

void Channel::EnsureClassSetUp() {}

}  // namespace Launcher

bool ChannelPort::HasTaptapApp() { return false; }

bool ChannelPort::IsTaptapChannel() { return false; }
