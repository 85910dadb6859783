// Comparing a local manifest with the server's and marking what to download.
// Both comparisons read everything they need before they change anything, so
// a malformed entry or a repeated local name fails with the local manifest
// untouched. Look-ups go through hash maps built once per comparison; the
// entry index keeps the first entry of each sub-directory and name, exactly
// what the array walk of GetFile finds, and learns the entries added on the way.
#include <unordered_map>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"

namespace Launcher {
namespace {

using engine::json::IsNull;
using engine::json::Node;
using engine::json::NodePtr;

const std::string& Text(const NodePtr& entry, std::string_view key) {
  return entry->Get(key)->AsString();
}

// Sums as the system's 32-bit signed integers do: wrapping, never trapping.
std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

struct EntryKey {
  std::string_view subdir;
  std::string_view name;
  bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash {
  std::size_t operator()(const EntryKey& key) const {
    const std::hash<std::string_view> hash;
    return hash(key.subdir) * 31 + hash(key.name);
  }
};

// The first entry of each (sub-directory, name) of a manifest.
class EntryIndex {
 public:
  explicit EntryIndex(const Node::Array& slots) {
    entries_.reserve(slots.size());
    for (const NodePtr& entry : slots) Add(entry);
  }

  void Add(const NodePtr& entry) {
    if (IsNull(entry)) return;
    const NodePtr& nm = entry->Get("NM");
    const NodePtr& sd = entry->Get("SD");
    if (!nm->IsString() || !sd->IsString()) return;  // matches nothing, as in GetFile
    entries_.try_emplace(EntryKey{sd->AsString(), nm->AsString()}, entry);
  }

  NodePtr Find(std::string_view subdir, std::string_view name) const {
    const auto it = entries_.find(EntryKey{subdir, name});
    return it == entries_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<EntryKey, NodePtr, EntryKeyHash> entries_;
};

// Name to sign of every local entry; a name listed twice is an error.
std::unordered_map<std::string_view, std::string_view> SignsByName(const Node::Array& slots) {
  std::unordered_map<std::string_view, std::string_view> signs;
  signs.reserve(slots.size());
  for (const NodePtr& entry : slots) {
    if (IsNull(entry)) continue;
    const std::string& name = Text(entry, "NM");
    if (!signs.emplace(name, Text(entry, "SI")).second) {
      throw engine::FormatError("FileMgrFastCompare: the local manifest lists \"" + name +
                                "\" twice");
    }
  }
  return signs;
}

// Marks every named file under "/" for download, adding the missing ones.
void MarkByName(FileMgr& local, const std::vector<std::string_view>& names) {
  EntryIndex index(local.Entries());
  local.SetStateForAll(FileMgr::FileState::None);
  for (const std::string_view name : names) {
    if (const NodePtr entry = index.Find("/", name)) {
      entry->Set("ST", engine::json::MakeInt(1));
    } else {
      local.AddFile("/", name, 0, "", 1);
      index.Add(local.Entries().back());
    }
  }
}

}  // namespace

std::int32_t FileMgr::FileMgrFastCompare(FileMgr& local, const FileMgr& server,
                                         std::int32_t& totalBytes, bool modifyLocalFile) {
  totalBytes = 0;
  const auto signs = SignsByName(local.Entries());
  std::vector<std::string_view> changed;
  for (const NodePtr& entry : server.Entries()) {
    if (IsNull(entry)) continue;
    const std::string& name = Text(entry, "NM");
    const std::string& sign = Text(entry, "SI");
    const std::int32_t size = entry->Get("SZ")->AsInt();
    const auto known = signs.find(name);
    if (known != signs.end() && known->second == sign) continue;
    totalBytes = AddWrapping(totalBytes, size);
    changed.push_back(name);
  }
  if (modifyLocalFile) MarkByName(local, changed);
  return static_cast<std::int32_t>(changed.size());
}

std::int32_t FileMgr::FileMgrCompare(FileMgr& local, const FileMgr& server,
                                     std::int32_t& totalBytes) {
  totalBytes = 0;
  EntryIndex index(local.Entries());
  local.SetStateForAll(FileState::None);
  std::int32_t count = 0;
  const Node::Array& slots = server.Entries();
  for (std::size_t i = 0; i < slots.size(); ++i) {  // by index: `local` may be `server`
    const NodePtr entry = slots[i];
    if (IsNull(entry)) continue;
    const std::string& subdir = Text(entry, "SD");
    const std::string& name = Text(entry, "NM");
    const NodePtr mine = index.Find(subdir, name);
    const bool same = mine && Text(mine, "SI") == Text(entry, "SI");
    if (mine) mine->Set("ST", engine::json::MakeInt(same ? 0 : 1));
    if (same) continue;
    if (!mine) {
      local.AddFile(subdir, name, 0, "", 1);
      index.Add(local.Entries().back());
    }
    totalBytes = AddWrapping(totalBytes, entry->Get("SZ")->AsInt());
    ++count;
  }
  return count;
}

void FileMgr::FileMgrDelUnUsedForLocal(FileMgr& /*local*/, const FileMgr& /*server*/,
                                       std::string_view /*subDirName*/) {}

}  // namespace Launcher
