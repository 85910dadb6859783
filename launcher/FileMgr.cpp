// The manifest held by a FileMgr: loading, version numbers, entry queries and
// entry updates. An entry is the first match in array order, found through the
// index (FileMgrIndex.h); holes (null slots) are skipped everywhere. The
// updates keep the index and the cursor in step: AddFile indexes the new
// entry, and marking moves the cursor back (a key DelFile emptied finds its
// hole, which matches nothing).
#include "launcher/FileMgr.h"

#include <utility>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"

namespace Launcher {
namespace {

using detail::EntryAt;
using engine::json::IsNull;
using engine::json::MakeInt;
using engine::json::MakeString;
using engine::json::NodePtr;

constexpr std::string_view kDefaultManifest = "{'Size':0,'Files':[],'VerNum':0}";

NodePtr StateNode(FileMgr::FileState state) { return MakeInt(static_cast<std::int32_t>(state)); }

}  // namespace

bool FileMgr::InitWithString(std::optional<std::string_view> jsonStr) {
  try {
    if (!jsonStr) throw engine::FormatError("FileMgr: the manifest text is null");
    config = engine::json::Parse(jsonStr->empty() ? kDefaultManifest : *jsonStr);
    return true;
  } catch (const engine::FormatError& e) {
    engine::LogError("InitWithString Error: jsonStr=" + std::string(jsonStr.value_or("")));
    engine::LogError(std::string("InitWithString exp=") + e.what());
    return false;
  }
}

FileMgr FileMgr::CreateWithPath(const std::string& root) {
  FileMgr manager;
  manager.InitWithPath(root);
  return manager;
}

const NodePtr& FileMgr::Config() const {
  if (!config) throw engine::StateError("FileMgr: no manifest is loaded");
  return config;
}

const engine::json::Node::Array& FileMgr::Entries() const { return detail::SlotsOf(FilesNode()); }

std::int32_t FileMgr::ReadVersion(std::string_view key) const {
  const NodePtr value = Config()->Find(key);
  return value ? value->AsInt() : 0;
}

std::int32_t FileMgr::GetVerNum() const { return ReadVersion("VerNum"); }
std::int32_t FileMgr::GetLauncherVerNum() const { return ReadVersion("LauncherVerNum"); }

void FileMgr::SetVerNum(std::int32_t ver) { Config()->Set("VerNum", MakeInt(ver)); }

EntryAt FileMgr::Locate(std::string_view subdir, std::string_view filename) const {
  return index_.Find(FilesNode(), subdir, filename);
}

NodePtr FileMgr::GetFile(std::string_view subdir, std::string_view filename) const {
  return Locate(subdir, filename).entry;
}

bool FileMgr::HasFile(std::string_view subdir, std::string_view filename) const {
  return GetFile(subdir, filename) != nullptr;
}

std::optional<std::string> FileMgr::GetUpdateFilePath(std::string& subDir) const {
  const NodePtr& files = FilesNode();
  const std::size_t slot = marked_.Next(files);
  const engine::json::Node::Array& slots = detail::SlotsOf(files);
  if (slot == slots.size()) {
    subDir.clear();
    return std::nullopt;
  }
  std::string name = slots[slot]->Get("NM")->AsString();
  subDir = slots[slot]->Get("SD")->AsString();
  return name;
}

bool FileMgr::IsNeedDownloadPatch() const {
  std::string subDir;
  return GetUpdateFilePath(subDir).has_value();
}

std::int32_t FileMgr::GetFileSizeFromConfig(std::string_view subDir,
                                            std::string_view fileName) const {
  const NodePtr entry = GetFile(subDir, fileName);
  return entry ? entry->Get("SZ")->AsInt() : 0;
}

void FileMgr::SetStateForAll(FileState state) {
  const NodePtr value = StateNode(state);  // scalar nodes never change, so one serves all
  marked_.Reset();
  for (const NodePtr& entry : Entries()) {
    if (!IsNull(entry)) entry->Set("ST", value);
  }
}

void FileMgr::SetFileState(std::string_view subdir, std::string_view fname, FileState state) {
  const EntryAt found = Locate(subdir, fname);
  if (!found.entry) return;
  found.entry->Set("ST", StateNode(state));
  if (state == FileState::NeedUpdate) marked_.MarkedAt(found.slot);
}

bool FileMgr::SetFileDownLoadSign(std::string_view subdir, std::string_view fname,
                                  const FileMgr& fmg) {
  const NodePtr theirs = fmg.GetFile(subdir, fname);
  const NodePtr mine = GetFile(subdir, fname);
  if (!theirs || !mine) return false;
  const NodePtr& sign = theirs->Get("SI");
  if (mine->Find("DLSI") == sign) return false;  // the very node, not an equal text
  mine->Set("DLSI", sign);
  return true;
}

void FileMgr::UpdateFileInfor(std::string_view subdir, std::string_view fname, const FileMgr& fmg) {
  const NodePtr theirs = fmg.GetFile(subdir, fname);
  const NodePtr mine = GetFile(subdir, fname);
  if (!theirs || !mine) return;
  mine->Set("SI", theirs->Get("SI"));
  mine->Set("SZ", theirs->Get("SZ"));
}

void FileMgr::AddFile(std::string_view subdir, std::string_view filename, std::int64_t size,
                      std::string_view sign, std::int32_t state) {
  const NodePtr& root = Config();
  if (root->Get("Files")->IsNull()) root->Set("Files", engine::json::MakeArray());
  NodePtr entry = engine::json::MakeObject();
  entry->Set("NM", MakeString(std::string(filename)));
  entry->Set("SD", MakeString(std::string(subdir)));
  entry->Set("SI", MakeString(std::string(sign)));
  entry->Set("ST", MakeInt(state));
  entry->Set("SZ", MakeInt(size));
  const NodePtr& files = root->Get("Files");
  files->Append(std::move(entry));
  index_.Added(files);  // a new last slot: the cursor, never past the end, still holds
}

void FileMgr::DelFile(std::string_view subdir, std::string_view filename) {
  const NodePtr& files = Config()->Get("Files");
  if (files->IsNull()) return;
  for (std::size_t i = 0; i < files->Size(); ++i) {
    const NodePtr& entry = files->At(i);
    if (IsNull(entry) || !detail::Matches(*entry, subdir, filename)) continue;
    entry->Clear();
    files->SetAt(i, nullptr);
  }
}

}  // namespace Launcher
