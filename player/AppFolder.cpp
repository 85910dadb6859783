#include "player/AppFolder.h"


#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/WallClock.h"
#include "platform/json/Json.h"

namespace player {
namespace {

engine::Platform ParsePlatform(const std::string& name) {
  if (name == "Android") return engine::Platform::Android;
  if (name == "IOS") return engine::Platform::IOS;
  if (name == "Windows") return engine::Platform::Windows;
  if (name == "Editor") return engine::Platform::Editor;
  throw engine::FormatError("PLAYER: platform \"" + name + "\": Android, IOS, Windows or Editor expected");
}

engine::NetworkReachability ParseNetwork(const std::string& name) {
  if (name == "NotReachable") return engine::NetworkReachability::NotReachable;
  if (name == "Cellular") return engine::NetworkReachability::Cellular;
  if (name == "LocalArea") return engine::NetworkReachability::LocalArea;
  throw engine::FormatError("PLAYER: network \"" + name + "\": NotReachable, Cellular or LocalArea expected");
}

void ApplySettings(const engine::json::Node& s, AppFolder& app) {
  engine::AppSettings& out = app.settings;
  if (auto v = s.Find("platform")) out.platform = ParsePlatform(v->AsString());
  if (auto v = s.Find("identifier")) out.identifier = v->AsString();
  if (auto v = s.Find("version")) out.version = v->AsString();
  if (auto v = s.Find("screenWidth")) out.screenWidth = v->AsInt();
  if (auto v = s.Find("screenHeight")) out.screenHeight = v->AsInt();
  if (auto v = s.Find("fullScreen")) out.fullScreen = v->AsBool();
  if (auto v = s.Find("network")) out.network = ParseNetwork(v->AsString());
  if (auto v = s.Find("deviceModel")) out.deviceModel = v->AsString();
  if (auto v = s.Find("deviceName")) out.deviceName = v->AsString();
  if (auto v = s.Find("operatingSystem")) out.operatingSystem = v->AsString();
  if (auto v = s.Find("deviceUniqueIdentifier")) out.deviceUniqueIdentifier = v->AsString();
  if (auto v = s.Find("processorType")) out.processorType = v->AsString();
  if (auto v = s.Find("systemMemorySize")) out.systemMemorySize = v->AsInt();
  if (auto v = s.Find("graphicsDeviceName")) out.graphicsDeviceName = v->AsString();
  if (auto v = s.Find("graphicsMemorySize")) out.graphicsMemorySize = v->AsInt();
  if (auto v = s.Find("localTime")) {
    engine::ParseLocalDateTime(v->AsString());  // refused here, not at the first log line
    out.localTime = v->AsString();
  }
  if (auto v = s.Find("switches")) {
    for (const auto& [name, value] : v->Members()) {
      out.switches[std::string(name)] = engine::json::TextOf(value);
    }
  }
  if (auto v = s.Find("native")) app.native = engine::native::ReadNativeScript(*v);
  if (auto v = s.Find("input")) app.input = ReadInputScript(*v);
  if (out.screenWidth <= 0 || out.screenHeight <= 0) {
    throw engine::FormatError("PLAYER: the screen size must be positive");
  }
}

}  // namespace

AppFolder LoadAppFolder(const std::filesystem::path& root, const std::filesystem::path& persistentFolder) {
  AppFolder app;
  app.root = std::filesystem::absolute(root);
  app.scene = app.root / "scene.json";
  if (!std::filesystem::is_regular_file(app.scene)) {
    throw engine::IoError("PLAYER: [" + app.root.string() + "] is not an app folder (no scene.json)");
  }
  const auto settingsFile = app.root / "settings.json";
  if (std::filesystem::exists(settingsFile)) {
    try {
      ApplySettings(*engine::json::Parse(engine::ReadWholeFile(settingsFile)), app);
    } catch (const engine::Error& e) {
      throw engine::FormatError("PLAYER: [" + settingsFile.string() + "] " + e.what());
    }
  }
  app.settings.dataPath = (app.root / "package.apk").string();
  const auto persistent = persistentFolder.empty() ? app.root / "persistent" : persistentFolder;
  std::filesystem::create_directories(persistent);
  app.settings.persistentDataPath = std::filesystem::absolute(persistent).string();
  return app;
}

}  // namespace player
