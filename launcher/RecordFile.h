// RecordFile: a small named key-value record that the game code keeps on
// disk, one file in the folder "SaveData" of the local store (the folder
// that the store's wipe spares). The file holds the record as one line of
// compact ASCII JSON (every character outside U+0020..U+007E escaped) and a
// line end; only the first line is read back. Numbers are written and read
// without the locale; a float is stored as its exact double value (0.1f as
// 0.10000000149011612), which reads back as the same float. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json/Json.h"

namespace Launcher {

class RecordFile {
 public:
  // Sets the name and the folder, then loads. ArgumentError for a name that
  // would leave "SaveData" (absolute, a ".." part, a NUL byte, ...).
  explicit RecordFile(std::string name);

  // Reads the file's first line into the record: true when it was read and
  // parsed as an object; otherwise the record starts empty (a read or parse
  // failure is logged). Only a regular file of at most 16 MiB is read, with
  // no link followed and no wait on a pipe; anything else is no record (and
  // left as it is). A file that does not parse as an object is moved to the
  // same name with ".damaged" (one kept), so that no save replaces its bytes.
  // Keys and texts that are not UTF-8 read with each bad sequence as U+FFFD,
  // so that Save writes what Load read.
  bool Load();
  // Writes the record as a whole new file, which replaces the old one only
  // once complete; a failure passes its IoError to the caller.
  void Save();

  void SetInt(const std::string& key, std::int32_t value, bool save);
  // ArgumentError for NaN or an infinity, the record unchanged.
  void SetFloat(const std::string& key, float value, bool save);
  void SetString(const std::string& key, const std::string& value, bool save);
  // Stores that very node, so later changes to it show in the record.
  // ArgumentError for a value holding NaN or an infinity, the record unchanged.
  void SetData(const std::string& key, engine::json::NodePtr value, bool save);

  bool HasKey(const std::string& key) const;
  // A string's own text, a number's decimal text, other values' JSON text;
  // "" for an absent key or null.
  std::string GetString(const std::string& key) const;
  // GetString parsed as a decimal integer; 0 (and a log line) when that fails.
  std::int32_t GetInt(const std::string& key) const;
  // GetString parsed as a float; 0 (and a log line) when that fails.
  float GetFloat(const std::string& key) const;
  // The stored node; an empty pointer for an absent key.
  engine::json::NodePtr GetData(const std::string& key) const;

  const std::string& Name() const { return m_Name; }
  // The file: m_Path + "/" + m_Name.
  std::string FilePath() const;

 private:
  void Store(const std::string& key, engine::json::NodePtr value, bool save);
  // The file's path inside the local store ("SaveData/<name>").
  std::string RelativeInStore() const;

  std::string m_Name;
  engine::json::NodePtr m_Content;
  std::string m_Path;
};

}  // namespace Launcher
