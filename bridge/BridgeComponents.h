// Registration of the bridge's component types.
#pragma once

namespace Launcher {

// Registers "ChannelPort" (with its field m_BUNDLE_ID), "Launcher.Channel" and "IPay".
void RegisterBridgeComponents();

}  // namespace Launcher
