#include "player/StoreCheck.h"

#include <sys/stat.h>

#include <filesystem>

#include "launcher/FileMgr.h"
#include "launcher/StoreRepair.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace player {
namespace {

// One listed file: where it lies and what it must hold; `why` it does not.
struct Listed {
  std::string name, path, sign, why;
};

// Why the file does not match; "" when it does. Safe to run for several files at once.
std::string Mismatch(const Listed& file, const VerifiedFiles& verified) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file.path, error);
  if (!std::filesystem::exists(status)) return file.name + " (missing)";
  if (!std::filesystem::is_regular_file(status)) return file.name + " (not a regular file)";
  const auto seen = verified.find(file.path);
  if (seen != verified.end() && IdentityOf(file.path) == seen->second) return {};  // hashed on its way in
  if (Launcher::repair::Md5OfFile(file.path) != file.sign) return file.name + " (differs)";
  return {};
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
      Listed file{entry->Get("NM")->AsString(), "", entry->Get("SI")->AsString(), ""};
      file.path = Launcher::FileMgr::PathInStore(store, "/", file.name);
      files.push_back(std::move(file));
    } catch (const engine::Error& e) {
      files.push_back({"", "", "", "entry " + std::to_string(files.size() + 1) + " (" + e.what() + ")"});
    }
  }
  // The files are looked at, and those not verified in this run hashed, on several threads.
  Launcher::repair::ForEachInParallel(files.size(), [&](std::size_t i) {
    if (files[i].why.empty()) files[i].why = Mismatch(files[i], verified);
  });
  for (const Listed& file : files) {
    ++check.entries;
    if (!file.why.empty()) check.mismatches.push_back(file.why);
  }
  return check;
}

}  // namespace player
