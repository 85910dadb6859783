// Helpers for the tests of the hand-over and the Lua host: script modules
// enciphered as the pack tool does it (the build's script key), script
// bundles of them, the log as (level, message) lines, and stepping a test
// scene until its routines have ended.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/ScriptKey.h"
#include "platform/assets/Bundle.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/testing/LogCapture.h"
#include "tests/testing/TestScene.h"

namespace lua_host_testing {

// A module's asset text: Base64 of the source's DES-CBC ciphertext under the script key.
inline std::string Encipher(std::string_view source) {
  return engine::crypto::Base64Encode(
      engine::crypto::DesCbcEncrypt(source, Launcher::kScriptKey, Launcher::kScriptKey));
}

// The asset of module `name` ("<name>.lua") with `source` enciphered.
inline engine::PackedAsset Module(const std::string& name, std::string_view source) {
  return {name + ".lua", engine::AssetKind::Text, Encipher(source)};
}

// The asset "<name>.lua" with `text` as it stands (not enciphered).
inline engine::PackedAsset RawModule(const std::string& name, std::string text) {
  return {name + ".lua", engine::AssetKind::Text, std::move(text)};
}

// The bytes of a script bundle of `modules`, as a string for WriteFile.
inline std::string ScriptBundle(const std::vector<engine::PackedAsset>& modules) {
  const std::vector<std::uint8_t> bytes = engine::PackBundle(modules);
  return {bytes.begin(), bytes.end()};
}

// One log entry, comparable as a whole.
struct Line {
  engine::LogType type;
  std::string message;
  bool operator==(const Line&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << engine::ToString(line.type) << ": " << line.message;
}

inline std::vector<Line> Lines(const testing_support::LogCapture& logs) {
  std::vector<Line> lines;
  for (const auto& entry : logs.Entries()) lines.push_back({entry.type, entry.message});
  return lines;
}

// The index of the first entry containing `text`, or -1.
inline int IndexOf(const testing_support::LogCapture& logs, std::string_view text) {
  const auto& entries = logs.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].message.find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// Steps `scene` until no routine runs, at most `maxFrames` frames; whether they ended.
inline bool RunRoutinesOut(testing_support::TestScene& scene, int maxFrames = 60) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    scene.Step();
    if (scene.GetEngine().RoutineCount() == 0) return true;
  }
  return false;
}

}  // namespace lua_host_testing
