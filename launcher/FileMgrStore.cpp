// Writing and deleting in the local store. Every path built from a manifest's
// "SD" and "NM" (or from names passed in) goes through PathInStore, which
// refuses any that would leave the store's folder. The manifest itself is
// replaced whole: its text goes to "<path>.tmp", is flushed to disk and renamed
// over the old file, so a failed or interrupted write keeps the previous one.
// Deletions never follow a symbolic link: a link is removed as a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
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

void CreateFolder(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) ThrowIo(path, "cannot create the folder", error.value());
}

// Removes a file or a link at `path` when one is there; folders are left.
void RemoveIfFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::exists(status) || fs::is_directory(status)) return;
  if (::unlink(path.c_str()) != 0) ThrowIo(path, "cannot delete", errno);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) ThrowIo(path, "cannot write", errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Creates `path` anew with `bytes`, flushed to disk when `sync`.
void WriteNewFile(const std::string& path, std::string_view bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowIo(path, "cannot create", errno);
  try {
    WriteAll(fd, bytes, path);
    if (sync && ::fsync(fd) != 0) ThrowIo(path, "cannot flush to disk", errno);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) ThrowIo(path, "cannot close", errno);
}

// Makes a rename in `folder` durable; a failure here only loses durability.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    engine::LogWarning("FileMgr: [" + folder + "] cannot flush the folder: " + std::strerror(errno));
  }
  if (fd >= 0) ::close(fd);
}

// Replaces `path` only once `text` is whole beside it, so no reader ever
// sees it half-written; `sync` also makes it survive a power cut.
void ReplaceWhole(const std::string& path, std::string_view text, bool sync = true) {
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) CreateFolder(folder.string());
  const std::string temp = path + ".tmp";
  try {
    WriteNewFile(temp, text, sync);
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowIo(path, "cannot replace", errno);
  } catch (...) {
    RemoveIfFile(temp);
    throw;
  }
  if (sync) SyncFolder(folder.empty() ? "." : folder.string());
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

// Replaces the target with the first `length` bytes, through a temporary
// file beside it: a file is never seen under its name half-written.
void Save(const std::string& target, std::string_view info, std::int32_t length) {
  ReplaceWhole(target, info.substr(0, static_cast<std::size_t>(length)), false);
}

// Every named file, checked before any is deleted.
std::vector<std::string> LocalFiles(const FileMgr& manager, const std::string& savepath,
                                    bool markedOnly) {
  std::vector<std::string> paths;
  for (const auto& entry : manager.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    if (markedOnly && entry->Get("ST")->AsInt() != 1) continue;
    const auto& name = entry->Get("NM");
    if (!name->IsNull()) paths.push_back(FileMgr::PathInStore(savepath, "/", name->AsString()));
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
  const std::string target = PathInStore(GetLocalSavePath(), subDir, name);
  CreateFolder(fs::path(target).parent_path().string());
  if (::rename(tempFile.c_str(), target.c_str()) != 0) ThrowIo(target, "cannot move into the store", errno);
}

void FileMgr::FlushConfig(const std::string& path) const { createConfigFile(path); }

void FileMgr::createConfigFile(const std::string& path) const { ReplaceWhole(path, ConfigText()); }

void FileMgr::SaveToLocalFile(const std::string& path, std::string_view subDir,
                              std::string_view name, std::string_view info, std::int32_t length) {
  const std::string target = PathInStore(path, "/", name);
  BeginSave("SaveToLocalFile", target, subDir, name, info, length);
  CreateFolder(path);  // the name's own folders are made by the save, one-letter ones too
  Save(target, info, length);
}

void FileMgr::SaveToLocalFileEx(const std::string& path, std::string_view subDir,
                                std::string_view name, std::string_view info, std::int32_t length) {
  const std::string target = PathInStore(path, subDir, name);
  BeginSave("SaveToLocalFileEx", target, subDir, name, info, length);
  CreateFolder(path);
  CreateFolder(path + std::string(subDir));
  Save(target, info, length);
}

void FileMgr::DeleteNeedUpdateLocalFiles(const std::string& savepath) const {
  for (const auto& path : LocalFiles(*this, savepath, true)) RemoveIfFile(path);
}

void FileMgr::DeleteAllTheLocalFiles(const std::string& savepath) const {
  for (const auto& path : LocalFiles(*this, savepath, false)) RemoveIfFile(path);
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
