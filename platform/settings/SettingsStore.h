// SettingsStore: the app's persistent settings, integers, floats and texts
// by key, in one SQLite file of the persistent data folder
// ("settings.sqlite", beside the local store, never inside it: emptying the
// store leaves it alone). Reads and writes work on the values in memory;
// Save writes them all in one transaction, so a killed process leaves the
// file as the last Save made it. Every query binds its values. A file that
// is not a settings store gives a FormatError naming it, never a crash: one
// SQLite cannot read, a settings table without the columns key and value,
// and a link at the file's place (symbolic or hard, never read or written
// through), or anything else but a regular file. A row of a value of no
// known kind (a blob or null) or a key that is not text is skipped with a
// warning and left in the file; integers are kept whole in 64 bits. The
// store follows the configured persistent folder: a new folder, a new file.
// The engine's own keys are engine::settings_keys (Application.h). Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class SettingsStore {
 public:
  static void SetInt(const std::string& key, std::int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  // The value, or `fallback` when the key is absent or holds another kind
  // (an integer reads as a float too; one past 32 bits is no int).
  static std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Also drops the skipped rows at the next save.
  static void DeleteAll();
  // Writes every value to the file in one transaction; IoError naming the
  // file and the reason when it cannot.
  static void Save();

  // The file of the configured persistent folder.
  static std::string FilePath();
  // Forgets the values in memory; the next use reads the file again.
  static void Reload();
};

}  // namespace engine
