// Channel: the aggregator-SDK adapter. Init creates the "SDK" object that
// carries the adapter, once.
#pragma once

namespace Launcher {

class Channel {
 public:
  // Creates the SDK object when none exists; returns at once.
  static void Init();
  // Makes sure the class-level set-up has run.
  static void EnsureClassSetUp();
};

}  // namespace Launcher
