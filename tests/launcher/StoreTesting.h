// A file put into the local store the way a finished update leaves it: the
// bytes under the store's name, listed in the stored "files.ini" under "/"
// with their MD5 and `ST` 0 (or with the state and sign a case asks for).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/FileMgr.h"
#include "tests/testing/TempDir.h"

namespace store_testing {

inline void PutInStore(const std::string& file, const std::string& bytes, int state = 0,
                       std::optional<std::string> sign = std::nullopt) {
  using Launcher::FileMgr;
  const std::string path = FileMgr::GetLocalSavePath() + "/" + file;
  testing_support::WriteFile(path, bytes);
  const std::string manifestPath = FileMgr::GetLocalSavePathOfFilesIni();
  FileMgr manifest;
  const bool stored = std::filesystem::exists(manifestPath);
  manifest.InitWithString(stored ? testing_support::ReadFile(manifestPath) : std::string());
  manifest.DelFile("/", file);
  manifest.AddFile("/", file, static_cast<long long>(bytes.size()), sign ? *sign : FileMgr::GetMD5HashFromFile(path),
                   state);
  manifest.FlushConfig(manifestPath);
}

}  // namespace store_testing
