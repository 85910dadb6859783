// ChannelConfig: the app's channel and product identity as class-level
// values. The channel code chooses how the bridge reaches the channel SDKs;
// the game code may overwrite any of them.
#pragma once

#include <cstdint>
#include <string>

namespace Launcher {

class ChannelConfig {
 public:
  ChannelConfig() = default;

  static std::string CHANNEL_ID;         // "quick"
  static std::string PRODUCT_NAME;       // "星棋录"
  static std::string COMPANY_NAME;       // "临川青禾网络"
  static std::string BUNDLE_ID;          // "com.hanmojzq.jzq"
  static std::int32_t bundleVersionCode; // 500
  static std::int32_t VERSION_ASSETS;    // 1200
};

}  // namespace Launcher
