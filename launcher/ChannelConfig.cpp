#include "launcher/ChannelConfig.h"

namespace Launcher {

// Constant initialisation for the numbers; the texts are set before main
// runs, so they hold their values from the class's first use.
std::string ChannelConfig::CHANNEL_ID = "quick";
std::string ChannelConfig::PRODUCT_NAME = "星棋录";
std::string ChannelConfig::COMPANY_NAME = "临川青禾网络";
std::string ChannelConfig::BUNDLE_ID = "com.hanmojzq.jzq";
std::int32_t ChannelConfig::bundleVersionCode = 500;
std::int32_t ChannelConfig::VERSION_ASSETS = 1200;

}  // namespace Launcher
