// Comparing a local manifest with the server's and marking what to download.
// Both comparisons read everything they need before they change anything, so
// a malformed entry or a repeated local name fails with the local manifest
// untouched. Look-ups go through hash maps built once per comparison (the
// fast one's by name, the other the manager's own index, rebuilt first), which
// find what the array walk of GetFile finds (the first entry of a sub-directory
// and name) and learn the entries added on the way.
#include <limits>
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

// Sums in the system's 32-bit signed integers, saturating: a total past
// 2 GiB stays the largest count rather than turning negative in the bars.
std::int32_t AddSaturating(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

// What the fast comparison knows of a local name: its sign, and its entry
// when that lies under "/" (names are unique, so it is the first such entry).
struct LocalName {
  std::string_view sign;
  Node* underRoot;
};
using LocalNames = std::unordered_map<std::string_view, LocalName>;

// Every local name; a name listed twice, under any sub-directory, is an error.
LocalNames ByName(const Node::Array& slots) {
  LocalNames names;
  names.reserve(slots.size());
  for (const NodePtr& entry : slots) {
    if (IsNull(entry)) continue;
    const std::string& name = Text(entry, "NM");
    const NodePtr& sd = entry->Get("SD");
    Node* underRoot = sd->IsString() && sd->AsString() == "/" ? entry.get() : nullptr;
    if (!names.try_emplace(name, LocalName{Text(entry, "SI"), underRoot}).second) {
      throw engine::FormatError("FileMgrFastCompare: the local manifest lists \"" + name +
                                "\" twice");
    }
  }
  return names;
}

// Marks every named file under "/" for download, adding the missing ones; a
// name listed again finds the entry added for it.
void MarkByName(FileMgr& local, LocalNames& known, const std::vector<std::string_view>& names) {
  local.SetStateForAll(FileMgr::FileState::None);
  const NodePtr marked = engine::json::MakeInt(1);
  for (const std::string_view name : names) {
    LocalName& mine = known.try_emplace(name, LocalName{{}, nullptr}).first->second;
    if (!mine.underRoot) {
      local.AddFile("/", name, 0, "", 1);
      mine.underRoot = local.Entries().back().get();
    }
    mine.underRoot->Set("ST", marked);
  }
}

}  // namespace

std::int32_t FileMgr::FileMgrFastCompare(FileMgr& local, const FileMgr& server,
                                         std::int32_t& totalBytes, bool modifyLocalFile) {
  totalBytes = 0;
  LocalNames known = ByName(local.Entries());
  std::vector<std::string_view> changed;
  for (const NodePtr& entry : server.Entries()) {
    if (IsNull(entry)) continue;
    const std::string& name = Text(entry, "NM");
    const std::string& sign = Text(entry, "SI");
    const std::int32_t size = entry->Get("SZ")->AsInt();
    const auto mine = known.find(name);
    if (mine != known.end() && mine->second.sign == sign) continue;
    totalBytes = AddSaturating(totalBytes, size);
    changed.push_back(name);
  }
  if (modifyLocalFile) MarkByName(local, known, changed);
  return static_cast<std::int32_t>(changed.size());
}

std::int32_t FileMgr::FileMgrCompare(FileMgr& local, const FileMgr& server,
                                     std::int32_t& totalBytes) {
  totalBytes = 0;
  local.index_.Rebuild(local.FilesNode(), true);  // every local key read before anything changes
  local.SetStateForAll(FileState::None);
  std::int32_t count = 0;
  const Node::Array& slots = server.Entries();
  for (std::size_t i = 0; i < slots.size(); ++i) {  // by index: `local` may be `server`
    const NodePtr entry = slots[i];
    if (IsNull(entry)) continue;
    const std::string& subdir = Text(entry, "SD");
    const std::string& name = Text(entry, "NM");
    const NodePtr mine = local.index_.FindIndexed(subdir, name).entry;  // AddFile indexes what it adds
    const bool same = mine && mine->Get("SI")->AsString() == Text(entry, "SI");
    if (mine) mine->Set("ST", engine::json::MakeInt(same ? 0 : 1));
    if (same) continue;
    if (!mine) local.AddFile(subdir, name, 0, "", 1);
    totalBytes = AddSaturating(totalBytes, entry->Get("SZ")->AsInt());
    ++count;
  }
  return count;
}

void FileMgr::FileMgrDelUnUsedForLocal(FileMgr& /*local*/, const FileMgr& /*server*/,
                                       std::string_view /*subDirName*/) {}

}  // namespace Launcher
