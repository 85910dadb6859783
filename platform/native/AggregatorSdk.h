// AggregatorSdk: the aggregator SDK client, standing in for the channel-
// aggregation SDK behind the Android side. Each operation is recorded as an
// "sdk" call on the scripted native side, which answers it as scripted
// ("sdk.Login" and so on): its native part sends its callbacks as native
// messages to the listener's object, named when the listener is set. The
// query operations answer the script's values. Ending the game asks the
// app to quit.
#pragma once

#include <string>

#include "platform/native/NativeRecords.h"

namespace engine::native {

class AggregatorSdk {
 public:
  // The SDK's own name for its function-call operation, as its function-call
  // callbacks report it.
  static constexpr const char* kCallFunction = "callFunction";

  static void Initialize();
  // The native part addresses its callbacks to the object of this name.
  static void SetListener(const std::string& objectName);
  static void Login();
  static void Logout();
  // Asks the SDK to leave; it confirms with its exit callback.
  static void Exit();
  // Ends the game after a confirmed exit.
  static void EndGame();
  static void Pay(const OrderRecord& order, const RoleRecord& role);
  static void RoleCreated(const RoleRecord& role);
  static void ServerEntered(const RoleRecord& role);
  static void LevelUp(const RoleRecord& role);
  static void ShowPrivacyPage();

  static int ChannelType();
  static std::string ParentChannelType();
  static std::string DeviceId();
  static bool UsesOwnExitDialog();
};

}  // namespace engine::native
