#include "examples/SampleRelease.h"

#include <algorithm>

#include "launcher/LauncherMain.h"
#include "launcher/ScriptKey.h"
#include "platform/hotupdate/SystemModules.h"
#include "platform/assets/Zip.h"
#include "platform/engine/Files.h"
#include "tools/Release.h"

namespace examples {
namespace {

namespace fs = std::filesystem;

// The package's asset table: what scene fields may name.
constexpr const char* kAssetTable =
    R"({"textures": [{"name": "hall", "width": 1920, "height": 1080}],)"
    R"( "sprites": [{"name": "hall_background", "texture": "hall"}]})";

constexpr std::size_t kLargeFileBytes = 3 * 1048576;  // a file big enough to show progress

void WriteText(const fs::path& path, const std::string& text) { release::WriteReplacing(path, text); }


std::string Bundle(const std::string& name) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(SourceFolder() / "bundles" / name)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const std::vector<std::uint8_t> bytes = release::PackBundleFiles(files);
  return {bytes.begin(), bytes.end()};
}

// Deterministic bytes, so that every build of the release has the same signs.
std::string LargeFile() {
  std::string bytes(kLargeFileBytes, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x & 0xff);
  }
  return bytes;
}

}  // namespace

fs::path SourceFolder() {
#ifdef STARTSHELL_EXAMPLES_DIR
  return STARTSHELL_EXAMPLES_DIR;
#else
  return "examples";
#endif
}

fs::path ReleaseFolder(const fs::path& cdnRoot) { return cdnRoot / "AssetsBundles" / "android"; }

void WriteSampleApp(const fs::path& appFolder, const std::string& configUrl) {
  fs::create_directories(appFolder);
  fs::copy_file(SourceFolder() / "app" / "scene.json", appFolder / "scene.json", fs::copy_options::overwrite_existing);
  fs::copy_file(SourceFolder() / "app" / "settings.json", appFolder / "settings.json",
                fs::copy_options::overwrite_existing);
  const std::string config = "{\"CDN_URL\": \"" + configUrl + "\", \"CDN_IP\": \"" + configUrl + "\"}\n";
  engine::ZipEntries package{{"assets/LauncherConfig.json", config},
                             {"assets/BundleDB/files.ini", "{'Size':0,'Files':[],'VerNum':0}"},
                             {"assets/BundleDB/bgloading.orbel", Bundle("bgloading")},
                             {"assets/BundleDB/launcherui.orbel", Bundle("launcherui")},
                             {"assets/assets.json", kAssetTable}};
  for (const std::string& name : engine::hotupdate::SystemModuleNames()) {
    const std::vector<std::uint8_t> bytes = engine::hotupdate::SystemModuleBytes(name);
    package.emplace_back("assets/BundleDB/" + name + ".bytes", std::string(bytes.begin(), bytes.end()));
  }
  engine::WriteZipFile(appFolder / "package.apk", package);
}

void WriteSampleCdn(const fs::path& cdnRoot, const std::string& baseUrl, std::int32_t verNum,
                    const std::map<std::string, std::string>& changed) {
  const fs::path folder = ReleaseFolder(cdnRoot);
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(SourceFolder() / "release")) {
    fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  WriteText(folder / "music.bank", LargeFile());
  WriteText(folder / "bgloading.orbel", Bundle("bgloading"));
  WriteText(folder / "launcherui.orbel", Bundle("launcherui"));
  WriteText(folder / "GameDll.dll.bytes", engine::ReadWholeFile(STARTSHELL_GAME_MODULE_FILE));
  const std::vector<std::uint8_t> scripts = release::PackScriptBundle(SourceFolder() / "lua", Launcher::kScriptKey);
  WriteText(folder / "luasrc.orbel", std::string(scripts.begin(), scripts.end()));
  for (const auto& [name, content] : changed) WriteText(folder / name, content);
  const std::int32_t launcherVer = Launcher::LauncherMain::S_LAUNCHER_VER;
  WriteText(folder / "files.ini", release::ServerManifest(folder, verNum, launcherVer));
  WriteText(folder / "gameversion.ini", "{\"VerNum\": " + std::to_string(verNum) +
                                            ", \"LauncherVerNum\": " + std::to_string(launcherVer) + "}\n");
  WriteText(cdnRoot / "qh.json", "{\"cdn\": \"" + baseUrl + "/\", \"cdnIp\": \"" + baseUrl +
                                     "/\", \"and\": \"https://store.example.com/startshell.apk\", \"ios\": "
                                     "\"https://store.example.com/ios\", \"taptap\": \"\"}\n");
}

}  // namespace examples
