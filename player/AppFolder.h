// AppFolder: what the player runs — the start-up scene ("scene.json"), the
// app package ("package.apk", a zip of assets/...), the persistent data
// folder ("persistent/" unless given) and the run's settings
// ("settings.json": platform, identifier, version, screen, network,
// "switches", e.g. {"resumableDownloads": true}, "native", the scripted
// native side: see platform/native/NativeScript.h and the README, the device
// values and the fixed local time, and "input", the input the player
// replays: player/InputScript.h).
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Application.h"
#include "platform/native/NativeScript.h"
#include "player/InputScript.h"

namespace player {

struct AppFolder {
  std::filesystem::path root;
  std::filesystem::path scene;
  engine::AppSettings settings;
  engine::native::NativeScript native;  // the scripted native side of the run
  InputScript input;                     // the input the player replays
};

// Reads the app folder; throws engine::IoError / engine::FormatError with
// the file and the reason when it cannot be used. An empty
// `persistentFolder` means the folder's own "persistent/".
AppFolder LoadAppFolder(const std::filesystem::path& root, const std::filesystem::path& persistentFolder = {});

}  // namespace player
