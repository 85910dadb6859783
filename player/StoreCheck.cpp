#include "player/StoreCheck.h"

#include <sys/stat.h>

#include <filesystem>

#include "launcher/FileMgr.h"
#include "launcher/StoreRepair.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace player {
namespace {

// One listed file: where it lies and what it must hold; `why` is set once it is known not to.
struct Listed {
  std::string name, path, sign, why;
  bool hash = false;  // its MD5 must be taken
};

// What can be told of the file of `entry` in `store` without reading it.
Listed Look(const engine::json::Node& entry, const std::string& store, const VerifiedFiles& verified) {
  Listed file{entry.Get("NM")->AsString(), "", entry.Get("SI")->AsString(), ""};
  file.path = Launcher::FileMgr::PathInStore(store, "/", file.name);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file.path, error);
  if (!std::filesystem::exists(status)) {
    file.why = file.name + " (missing)";
  } else if (!std::filesystem::is_regular_file(status)) {
    file.why = file.name + " (not a regular file)";
  } else {
    const auto seen = verified.find(file.path);
    file.hash = seen == verified.end() || IdentityOf(file.path) != seen->second;  // else hashed on its way in
  }
  return file;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                      static_cast<std::int64_t>(info.st_size),
                      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

StoreCheck CheckStore(const Launcher::FileMgr& server, const std::string& store, const VerifiedFiles& verified) {
  StoreCheck check;
  std::vector<Listed> files;
  for (const engine::json::NodePtr& entry : server.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    try {
      if (entry->Get("NM")->IsNull()) continue;
      files.push_back(Look(*entry, store, verified));
    } catch (const engine::Error& e) {
      files.push_back({"", "", "", "entry " + std::to_string(files.size() + 1) + " (" + e.what() + ")"});
    }
  }
  // The files not verified in this run are hashed together, on several cores.
  std::vector<std::string> paths;
  for (const Listed& file : files) {
    if (file.hash) paths.push_back(file.path);
  }
  const std::vector<std::string> signs = Launcher::repair::Md5OfFiles(paths);
  std::size_t next = 0;
  for (Listed& file : files) {
    if (file.hash && signs[next++] != file.sign) file.why = file.name + " (differs)";
    ++check.entries;
    if (!file.why.empty()) check.mismatches.push_back(file.why);
  }
  return check;
}

}  // namespace player
