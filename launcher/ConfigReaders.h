// The readers of the check's small outside texts: the packaged launcher
// configuration, the remote configuration and the server's version file.
// Each takes the text and gives the values; a text it cannot use throws
// engine::FormatError saying what is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace Launcher {

// "LauncherConfig.json": the remote configuration's URL under "CDN_IP"
// (`useIp`) or "CDN_URL", as its text.
std::string ReadLauncherConfig(std::string_view text, bool useIp);

// The remote configuration, filled in key order: "cdn" and "and" (required),
// then "ios", "cdnIp" and "taptap" when present. A reader that throws part-way
// leaves in `out` what it had read by then.
struct RemoteConfig {
  engine::json::NodePtr data;  // the whole parsed object
  std::optional<std::string> cdn, apk, ios, cdnIp, taptap;
};
void ReadRemoteConfig(std::string_view text, RemoteConfig& out);

// "gameversion.ini": "VerNum" and "LauncherVerNum", each when present, as
// 32-bit decimal integers (a JSON integer or a string of digits).
struct GameVersion {
  std::optional<std::int32_t> verNum, launcherVerNum;
};
GameVersion ReadGameVersion(std::string_view text);

}  // namespace Launcher
