#include "player/StoreCheck.h"

#include <filesystem>

#include "launcher/FileMgr.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace player {
namespace {

// Why the file of `entry` in `store` in `store` does not match; "" when it does.
std::string Mismatch(const engine::json::Node& entry, const std::string& store) {
  const std::string& name = entry.Get("NM")->AsString();
  const std::string& sign = entry.Get("SI")->AsString();
  const std::string path = Launcher::FileMgr::PathInStore(store, "/", name);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!std::filesystem::exists(status)) return name + " (missing)";
  if (!std::filesystem::is_regular_file(status)) return name + " (not a regular file)";
  if (engine::crypto::Md5HexOfFile(path) != sign) return name + " (differs)";
  return {};
}

}  // namespace

StoreCheck CheckStore(const Launcher::FileMgr& server, const std::string& store) {
  StoreCheck check;
  for (const engine::json::NodePtr& entry : server.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    std::string why;
    try {
      if (entry->Get("NM")->IsNull()) continue;
      why = Mismatch(*entry, store);
    } catch (const engine::Error& e) {
      why = "entry " + std::to_string(check.entries + 1) + " (" + e.what() + ")";
    }
    ++check.entries;
    if (!why.empty()) check.mismatches.push_back(why);
  }
  return check;
}

}  // namespace player
