// Writing and deleting in the local store. Every path built from a manifest's
// "SD" and "NM" (or from names passed in) goes through PathInStore, which
// refuses any that would leave the store's folder, and every create, write,
// rename and delete beneath the store resolves there without following a
// symbolic link (a link where a store file or folder belongs is removed).
// Saves are written whole into a new file of the temporary folder
// (GetLocalTempPath, beside the store on the same file system, where no
// manifest name reaches) and renamed into place; the manifest is written
// whole into a spare file there that then trades places with it. Either way
// a failed or interrupted write keeps the previous file.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace Launcher {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void ThrowIo(std::string_view path, std::string_view what, int error) {
  throw engine::IoError("FileMgr: [" + std::string(path) + "] " + std::string(what) + ": " +
                        std::strerror(error));
}

// Why `path` (a sub-directory and `name`) would not name a file inside the store; null when it does.
const char* EscapeReason(std::string_view name, std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return "a NUL byte";
  if (!name.empty() && name.front() == '/') return "an absolute name";
  if (path.empty() || path.front() != '/') return "a sub-directory that does not begin with \"/\"";
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return "a \"..\" part";
    if (part == ".") return "a \".\" part";
    if (part.empty()) return end == path.size() ? "no file name" : "an empty part";
    start = end + 1;
  }
  return nullptr;
}

// `subDir` + `name` inside `base`, checked, without its leading "/".
std::string RelativeInStore(std::string_view base, std::string_view subDir, std::string_view name) {
  return FileMgr::PathInStore(base, subDir, name).substr(base.size() + 1);
}

// The temporary folder of files bound for the folder `root`: for the store
// and its folders the store's own (GetLocalTempPath), which no manifest name
// reaches; for any other folder (writes by tools and benchmarks) `root`
// itself, where the temporary names of this process are unique.
std::string TempFolderFor(const std::string& root) {
  const std::string store = FileMgr::GetLocalSavePath();
  const bool inStore = root == store || root.starts_with(store + "/");
  return inStore ? FileMgr::GetLocalTempPath() : root;
}

// Replaces `relative` beneath `root` only once `text` is whole in the
// temporary folder, so no reader ever sees it half-written; `sync` also
// makes it survive a power cut.
void ReplaceWhole(const std::string& root, const std::string& relative, std::string_view text, bool sync) {
  engine::ReplaceFileBeneath(root, relative, text, TempFolderFor(root), sync);
}

// Logs a save and checks its length before anything is touched.
void BeginSave(std::string_view what, const std::string& target, std::string_view subDir,
               std::string_view name, std::string_view info, std::int32_t length) {
  engine::Log(std::string(what) + " fullpath=" + target + " subDir=" + std::string(subDir) +
              " name=" + std::string(name) + " length=" + std::to_string(length));
  if (length < 0 || static_cast<std::size_t>(length) > info.size()) {
    throw engine::ArgumentError("FileMgr: [" + target + "] cannot save " + std::to_string(length) +
                                " bytes out of " + std::to_string(info.size()));
  }
}

// Replaces `relative` beneath the store `path` with the first `length` bytes.
void Save(const std::string& path, const std::string& relative, std::string_view info, std::int32_t length) {
  ReplaceWhole(path, relative, info.substr(0, static_cast<std::size_t>(length)), false);
}

// Every named file beneath `savepath`, checked before any is deleted.
std::vector<std::string> LocalFiles(const FileMgr& manager, const std::string& savepath,
                                    bool markedOnly) {
  std::vector<std::string> paths;
  for (const auto& entry : manager.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    if (markedOnly && entry->Get("ST")->AsInt() != 1) continue;
    const auto& name = entry->Get("NM");
    if (!name->IsNull()) paths.push_back(RelativeInStore(savepath, "/", name->AsString()));
  }
  return paths;
}

struct FolderListing {
  std::vector<std::string> folders;
  std::vector<std::string> files;  // links included
};

FolderListing ListFolder(const std::string& folder) {
  FolderListing listing;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const bool isFolder = it->is_directory() && !it->is_symlink();
    (isFolder ? listing.folders : listing.files).push_back(it->path().string());
  }
  if (error) ThrowIo(folder, "cannot list", error.value());
  return listing;
}

}  // namespace

std::string FileMgr::PathInStore(std::string_view base, std::string_view subDir,
                                 std::string_view name) {
  const std::string relative = std::string(subDir) + std::string(name);
  if (const char* reason = EscapeReason(name, relative)) {
    std::string quoted;
    engine::json::AppendQuoted(quoted, relative);
    throw engine::ArgumentError("FileMgr: " + quoted + " refused (" + reason +
                                "): a file must stay inside \"" + std::string(base) + "\"");
  }
  return std::string(base) + relative;
}

std::string FileMgr::GetLocalSavePath(std::string_view /*subDirName*/) {
  return engine::Application::PersistentFolder() + "/BundleDB";
}

std::string FileMgr::GetLocalSavePathOfFilesIni(std::string_view /*subDirName*/) {
  return GetLocalSavePath() + "/files.ini";
}

std::string FileMgr::GetPackageDataPath(std::string_view filename) {
  return "jar:file://" + engine::Application::DataFolder() + "!/assets/" + std::string(filename);
}

std::string FileMgr::GetLocalTempPath() { return engine::Application::PersistentFolder() + "/BundleDB.tmp"; }

void FileMgr::MoveIntoStore(const std::string& tempFile, std::string_view subDir, std::string_view name) {
  const fs::path temp(tempFile);
  engine::RenameBeneath(temp.parent_path().string(), temp.filename().string(), GetLocalSavePath(),
                        RelativeInStore(GetLocalSavePath(), subDir, name));
}

void FileMgr::LinkIntoStore(int fd, std::string_view subDir, std::string_view name) {
  engine::LinkFileBeneath(fd, GetLocalSavePath(), RelativeInStore(GetLocalSavePath(), subDir, name), GetLocalTempPath());
}

void FileMgr::ClearLocalTemp() {
  const std::string folder = GetLocalTempPath();
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    // A link (never followed: a folder elsewhere is not emptied), a file or
    // anything else where the folder belongs would fail every save: removed.
    fs::remove(folder, error);
  } else if (fs::is_directory(status)) {
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code removeError;
      fs::remove_all(it->path(), removeError);  // links are removed, not followed
      if (removeError) engine::LogWarning("FileMgr: [" + it->path().string() + "] cannot delete: " + removeError.message());
    }
  }
  if (error) engine::LogWarning("FileMgr: [" + folder + "] cannot clear: " + error.message());
}

void FileMgr::FlushConfig(const std::string& path) const { createConfigFile(path); }

void FileMgr::createConfigFile(const std::string& path) const {
  const fs::path file(path);
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  const std::string name = file.filename().string();
  const std::string temp = TempFolderFor(folder);
  if (temp == folder) return ReplaceWhole(folder, name, ConfigText(), true);
  // In the store, rewritten every few files: through a spare, so that no write deletes a file.
  engine::ReplaceFileThroughSpare(folder, name, ConfigText(), temp, name);
}

void FileMgr::SaveToLocalFile(const std::string& path, std::string_view subDir,
                              std::string_view name, std::string_view info, std::int32_t length) {
  const std::string relative = RelativeInStore(path, "/", name);
  BeginSave("SaveToLocalFile", path + "/" + relative, subDir, name, info, length);
  Save(path, relative, info, length);  // the name's own folders are made, one-letter ones too
}

void FileMgr::SaveToLocalFileEx(const std::string& path, std::string_view subDir,
                                std::string_view name, std::string_view info, std::int32_t length) {
  const std::string relative = RelativeInStore(path, subDir, name);
  BeginSave("SaveToLocalFileEx", path + "/" + relative, subDir, name, info, length);
  Save(path, relative, info, length);
}

void FileMgr::DeleteNeedUpdateLocalFiles(const std::string& savepath) const {
  for (const auto& relative : LocalFiles(*this, savepath, true)) engine::RemoveFileBeneath(savepath, relative);
}

void FileMgr::DeleteAllTheLocalFiles(const std::string& savepath) const {
  for (const auto& relative : LocalFiles(*this, savepath, false)) engine::RemoveFileBeneath(savepath, relative);
}

void FileMgr::DeleteDirs(const std::string& dirs, bool isRoot) {
  std::error_code error;
  if (dirs.empty() || !fs::is_directory(dirs, error)) return;
  const FolderListing listing = ListFolder(dirs);
  for (const auto& folder : listing.folders) {
    if (folder.find("SaveData") == std::string::npos) DeleteDirs(folder, false);
  }
  for (const auto& file : listing.files) {
    engine::Log("删除文件:" + file + "__over");
    if (::unlink(file.c_str()) != 0) ThrowIo(file, "cannot delete", errno);
  }
  if (isRoot) return;
  // A folder that holds a spared "SaveData" deeper down stays, emptied of
  // everything else, rather than failing half-way through the store.
  if (!fs::is_empty(dirs, error)) return;
  engine::Log("删除文件夹:" + dirs + "__over");
  if (::rmdir(dirs.c_str()) != 0) ThrowIo(dirs, "cannot delete the folder", errno);
}

}  // namespace Launcher
