// The manifest held by a FileMgr: loading, version numbers, entry queries and
// entry updates. Entries are found by a walk of "Files" in array order, the
// first match winning; holes (null slots) are skipped everywhere.
#include "launcher/FileMgr.h"

#include <utility>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"

namespace Launcher {
namespace {

using engine::json::IsNull;
using engine::json::MakeInt;
using engine::json::MakeString;
using engine::json::NodePtr;

constexpr std::string_view kDefaultManifest = "{'Size':0,'Files':[],'VerNum':0}";

// Whether a filled entry has this sub-directory and name; an entry whose name
// or sub-directory is null (or not a text) matches nothing.
bool Matches(const engine::json::Node& entry, std::string_view subdir, std::string_view filename) {
  const NodePtr& nm = entry.Get("NM");
  const NodePtr& sd = entry.Get("SD");
  return nm->IsString() && sd->IsString() && nm->AsString() == filename &&
         sd->AsString() == subdir;
}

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

const engine::json::Node::Array& FileMgr::Entries() const {
  static const engine::json::Node::Array kNone;
  const NodePtr& files = Config()->Get("Files");
  return files->IsNull() ? kNone : files->Items();
}

std::int32_t FileMgr::ReadVersion(std::string_view key) const {
  const NodePtr value = Config()->Find(key);
  return value ? value->AsInt() : 0;
}

std::int32_t FileMgr::GetVerNum() const { return ReadVersion("VerNum"); }
std::int32_t FileMgr::GetLauncherVerNum() const { return ReadVersion("LauncherVerNum"); }

void FileMgr::SetVerNum(std::int32_t ver) { Config()->Set("VerNum", MakeInt(ver)); }

NodePtr FileMgr::GetFile(std::string_view subdir, std::string_view filename) const {
  for (const NodePtr& entry : Entries()) {
    if (!IsNull(entry) && Matches(*entry, subdir, filename)) return entry;
  }
  return nullptr;
}

bool FileMgr::HasFile(std::string_view subdir, std::string_view filename) const {
  return GetFile(subdir, filename) != nullptr;
}

std::optional<std::string> FileMgr::GetUpdateFilePath(std::string& subDir) const {
  for (const NodePtr& entry : Entries()) {
    if (IsNull(entry) || entry->Get("ST")->AsInt() != 1) continue;
    std::string name = entry->Get("NM")->AsString();
    subDir = entry->Get("SD")->AsString();
    return name;
  }
  subDir.clear();
  return std::nullopt;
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
  for (const NodePtr& entry : Entries()) {
    if (!IsNull(entry)) entry->Set("ST", value);
  }
}

void FileMgr::SetFileState(std::string_view subdir, std::string_view fname, FileState state) {
  if (const NodePtr entry = GetFile(subdir, fname)) entry->Set("ST", StateNode(state));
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
  root->Get("Files")->Append(std::move(entry));
}

void FileMgr::DelFile(std::string_view subdir, std::string_view filename) {
  const NodePtr& files = Config()->Get("Files");
  if (files->IsNull()) return;
  for (std::size_t i = 0; i < files->Size(); ++i) {
    const NodePtr& entry = files->At(i);
    if (IsNull(entry) || !Matches(*entry, subdir, filename)) continue;
    entry->Clear();
    files->SetAt(i, nullptr);
  }
}

}  // namespace Launcher
