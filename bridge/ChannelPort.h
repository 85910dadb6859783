// ChannelPort: the channel command router. The launcher asks it whether the
// TapTap store applies when it sends the user to the store.
#pragma once

class ChannelPort {
 public:
  // Whether the TapTap app is installed on the device.
  static bool HasTaptapApp();
  // Whether this install counts as a TapTap distribution.
  static bool IsTaptapChannel();
};
