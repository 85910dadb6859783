#include "player/StoreCheck.h"

#include <sys/stat.h>

#include <filesystem>

#include "launcher/FileMgr.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace player {
namespace {

// Why the file of `entry` in `store` does not match; "" when it does.
std::string Mismatch(const engine::json::Node& entry, const std::string& store, const VerifiedFiles& verified) {
  const std::string& name = entry.Get("NM")->AsString();
  const std::string& sign = entry.Get("SI")->AsString();
  const std::string path = Launcher::FileMgr::PathInStore(store, "/", name);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!std::filesystem::exists(status)) return name + " (missing)";
  if (!std::filesystem::is_regular_file(status)) return name + " (not a regular file)";
  const auto seen = verified.find(path);
  if (seen != verified.end() && IdentityOf(path) == seen->second) return {};  // hashed on its way in
  if (engine::crypto::Md5HexOfFile(path) != sign) return name + " (differs)";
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
  for (const engine::json::NodePtr& entry : server.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    std::string why;
    try {
      if (entry->Get("NM")->IsNull()) continue;
      why = Mismatch(*entry, store, verified);
    } catch (const engine::Error& e) {
      why = "entry " + std::to_string(check.entries + 1) + " (" + e.what() + ")";
    }
    ++check.entries;
    if (!why.empty()) check.mismatches.push_back(why);
  }
  return check;
}

}  // namespace player
