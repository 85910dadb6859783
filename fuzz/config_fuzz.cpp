// Fuzzes the check's readers of the packaged launcher configuration, the
// remote configuration and the version file with the same bytes: each either
// gives its values or throws engine::FormatError, nothing else; values it
// gives are those of the parsed text, and version numbers written back as
// JSON read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "launcher/ConfigReaders.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace {

using fuzzing::Check;
constexpr const char* kTarget = "fuzz_config";

void LauncherConfig(std::string_view text) {
  for (const bool useIp : {false, true}) {
    try {
      const std::string url = Launcher::ReadLauncherConfig(text, useIp);
      const engine::json::NodePtr root = engine::json::Parse(text);
      Check(url == engine::json::TextOf(root->Get(useIp ? "CDN_IP" : "CDN_URL")), kTarget, "the URL is not the key's text");
    } catch (const engine::FormatError&) {
    }
  }
}

void RemoteConfig(std::string_view text) {
  Launcher::RemoteConfig remote;
  try {
    Launcher::ReadRemoteConfig(text, remote);
    Check(remote.data && remote.data->IsObject() && remote.cdn && remote.apk, kTarget,
          "a remote configuration was read without its object, \"cdn\" or \"and\"");
  } catch (const engine::FormatError&) {
    Check(!remote.apk, kTarget, "a failed remote configuration got as far as \"and\" and failed after it");
  }
}

void GameVersion(std::string_view text) {
  Launcher::GameVersion version;
  try {
    version = Launcher::ReadGameVersion(text);
  } catch (const engine::FormatError&) {
    return;
  }
  std::string again = "{";
  if (version.verNum) again += "\"VerNum\":" + std::to_string(*version.verNum);
  if (version.launcherVerNum) {
    again += std::string(version.verNum ? "," : "") + "\"LauncherVerNum\":\"" + std::to_string(*version.launcherVerNum) + "\"";
  }
  const Launcher::GameVersion reread = Launcher::ReadGameVersion(again + "}");
  Check(reread.verNum == version.verNum && reread.launcherVerNum == version.launcherVerNum, kTarget,
        "the version numbers do not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LauncherConfig(text);
  RemoteConfig(text);
  GameVersion(text);
  return 0;
}
