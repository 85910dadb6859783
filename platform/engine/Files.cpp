#include "platform/engine/Files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"

namespace engine {

FileDescriptor OpenRegularFile(const std::string& path, bool noFollow) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
  FileDescriptor fd(::open(path.c_str(), flags));
  if (fd.Get() < 0) {
    if (noFollow && errno == ELOOP) return fd;
    throw IoError(ErrorText("FILES", path, std::string("cannot open: ") + std::strerror(errno)));
  }
  struct stat st{};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileDescriptor();
  return fd;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  const FileDescriptor fd = OpenRegularFile(path.string());
  if (fd.Get() < 0) throw IoError(ErrorText("FILES", path.string(), "is not a regular file"));
  std::string text;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw IoError(ErrorText("FILES", path.string(), std::string("cannot read: ") + std::strerror(errno)));
    if (got == 0) return text;
    text.append(block, static_cast<std::size_t>(got));
  }
}

void MakeFolders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw IoError(ErrorText("FILES", folder.string(), "cannot create the folder: " + error.message()));
}

std::string ReadFirstLine(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError(ErrorText("FILES", path.string(), "cannot open"));
  std::string line;
  std::getline(in, line);
  if (in.bad()) throw IoError(ErrorText("FILES", path.string(), "cannot read"));
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

// ---- descriptors -------------------------------------------------------------------

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

// ---- beneath a folder ----------------------------------------------------------------

namespace {

std::atomic<bool> g_walkOnly{false};  // set once the kernel refused openat2
std::atomic<bool> g_noUnnamedFiles{false};  // tests: as on a system without unnamed files

[[noreturn]] void Fail(const std::string& root, std::string_view relative, std::string_view what, int error) {
  throw IoError(ErrorText("FILES", root + "/" + std::string(relative), std::string(what) + ": " + std::strerror(error)));
}

// The parts of `relative`; IoError for a path that could leave its root.
std::vector<std::string> Parts(const std::string& root, std::string_view relative) {
  std::vector<std::string> parts;
  if (relative.find('\0') != std::string_view::npos) Fail(root, "", "a NUL byte in the path", EINVAL);
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") Fail(root, relative, "not a path inside the folder", EINVAL);
    parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  return path;
}

FileDescriptor OpenRoot(const std::string& root, bool create) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) Fail(root, "", "cannot create the folder", error.value());
    fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) Fail(root, "", "cannot open the folder", errno);
  return FileDescriptor(fd);
}

// The kernel's resolution beneath `dir` with no link followed; -1 and ENOSYS without openat2.
int OpenAt2(int dir, const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, dir, path.c_str(), &how, sizeof how));
}

// The first `count` parts opened one at a time, each without following a link.
int Walk(int dir, const std::vector<std::string>& parts, std::size_t count, int flags, mode_t mode) {
  FileDescriptor held;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    held = FileDescriptor(next);
    dir = next;
  }
  return ::openat(dir, parts[count - 1].c_str(), flags, mode);
}

// The first `count` parts beneath `dir` opened with `flags`; -1 and errno on failure
// (ELOOP or ENOTDIR for a link on the way).
int Resolve(int dir, const std::vector<std::string>& parts, std::size_t count, int flags, mode_t mode) {
  if (count == 0) return ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  flags |= O_NOFOLLOW | O_CLOEXEC;
  if (!g_walkOnly.load()) {
    const int fd = OpenAt2(dir, Join(parts, count), flags, mode);
    if (fd >= 0 || errno != ENOSYS) return fd;
    g_walkOnly.store(true);
  }
  return Walk(dir, parts, count, flags, mode);
}

// Removes a link named `name` in `dir`; a file or folder there stays.
void RemoveLink(int dir, const std::string& name, const std::string& root, std::string_view relative) {
  struct stat st{};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return;
  if (::unlinkat(dir, name.c_str(), 0) != 0) Fail(root, relative, "cannot remove the link", errno);
}

// The folder of the first `count` parts beneath the folder `current`, made
// where missing, links in the way removed.
FileDescriptor MakeWay(FileDescriptor current, const std::vector<std::string>& parts, std::size_t count,
                       const std::string& root) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string way = Join(parts, i + 1);
    RemoveLink(current.Get(), parts[i], root, way);
    if (::mkdirat(current.Get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
      Fail(root, way, "cannot create the folder", errno);
    }
    const int next = ::openat(current.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) Fail(root, way, "cannot open the folder", errno);
    current = FileDescriptor(next);
  }
  return current;
}

// The folder that is to hold `parts`' last one beneath `root`, made where
// missing, with any link at the file's place removed.
FileDescriptor TargetFolder(const std::string& root, std::string_view relative, const std::vector<std::string>& parts) {
  FileDescriptor folder = MakeWay(OpenRoot(root, true), parts, parts.size() - 1, root);
  RemoveLink(folder.Get(), parts.back(), root, relative);
  return folder;
}

}  // namespace

FileDescriptor OpenFileBeneath(const std::string& root, std::string_view relative, int flags, mode_t mode) {
  const std::vector<std::string> parts = Parts(root, relative);
  const bool create = (flags & O_CREAT) != 0;
  FileDescriptor top = OpenRoot(root, create);
  int fd = Resolve(top.Get(), parts, parts.size(), flags, mode);
  if (fd < 0 && create && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)) {
    // A folder on the way is missing, or a link stands in the way: make the way, removing links.
    const FileDescriptor folder = MakeWay(std::move(top), parts, parts.size() - 1, root);
    RemoveLink(folder.Get(), parts.back(), root, relative);
    fd = ::openat(folder.Get(), parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  if (fd < 0) Fail(root, relative, create ? "cannot create or open" : "cannot open", errno);
  return FileDescriptor(fd);
}

FileDescriptor OpenOwnFileBeneath(const std::string& root, std::string_view relative, int flags) {
  std::exception_ptr refused;
  try {
    FileDescriptor fd = OpenFileBeneath(root, relative, flags | O_CREAT | O_NONBLOCK);
    struct stat st{};
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
      ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
  } catch (const IoError&) {
    refused = std::current_exception();  // a pipe without a reader, a device, a folder
  }
  // What stands there goes and a new file is made; a folder stays, and its refusal is the error.
  if (!RemoveFileBeneath(root, relative) && refused) std::rethrow_exception(refused);
  return OpenFileBeneath(root, relative, flags | O_CREAT | O_EXCL);
}

void MakeFoldersBeneath(const std::string& root, std::string_view relative) {
  FileDescriptor top = OpenRoot(root, true);
  if (relative.empty()) return;
  const std::vector<std::string> parts = Parts(root, relative);
  MakeWay(std::move(top), parts, parts.size(), root);
}

void RenameBeneath(const std::string& fromRoot, std::string_view from, const std::string& toRoot,
                   std::string_view to, bool replace) {
  const std::vector<std::string> fromParts = Parts(fromRoot, from);
  const std::vector<std::string> toParts = Parts(toRoot, to);
  FileDescriptor fromFolder = OpenRoot(fromRoot, false);
  if (fromParts.size() > 1) {
    const int folder = Resolve(fromFolder.Get(), fromParts, fromParts.size() - 1, O_RDONLY | O_DIRECTORY, 0);
    if (folder < 0) Fail(fromRoot, from, "cannot open the folder", errno);
    fromFolder = FileDescriptor(folder);
  }
  const FileDescriptor toFolder = MakeWay(OpenRoot(toRoot, true), toParts, toParts.size() - 1, toRoot);
  // A rename replaces a link at its target, never following it; a rename
  // that must not replace looks first, removing a link there.
  if (!replace) {
    RemoveLink(toFolder.Get(), toParts.back(), toRoot, to);
    struct stat st{};
    if (::fstatat(toFolder.Get(), toParts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      Fail(toRoot, to, "cannot rename " + std::string(from) + " over it", EEXIST);
    }
  }
  if (::renameat(fromFolder.Get(), fromParts.back().c_str(), toFolder.Get(), toParts.back().c_str()) != 0) {
    Fail(toRoot, to, "cannot rename " + fromRoot + "/" + std::string(from) + " to it", errno);
  }
}

bool RemoveFileBeneath(const std::string& root, std::string_view relative) {
  const std::vector<std::string> parts = Parts(root, relative);
  const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0 && errno == ENOENT) return false;
  if (rootFd < 0) Fail(root, "", "cannot open the folder", errno);
  const FileDescriptor top(rootFd);
  const FileDescriptor folder(Resolve(top.Get(), parts, parts.size() - 1, O_RDONLY | O_DIRECTORY, 0));
  if (folder.Get() < 0) {
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return false;
    Fail(root, relative, "cannot open the folder", errno);
  }
  struct stat st{};
  if (::fstatat(folder.Get(), parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    Fail(root, relative, "cannot look at", errno);
  }
  if (S_ISDIR(st.st_mode)) return false;
  if (::unlinkat(folder.Get(), parts.back().c_str(), 0) != 0) Fail(root, relative, "cannot delete", errno);
  return true;
}

void ResolveByWalkForTesting(bool on) { g_walkOnly.store(on); }
void UnnamedFilesForTesting(bool on) { g_noUnnamedFiles.store(!on); }

}  // namespace engine

// ---- whole-file replacement -----------------------------------------------------------

namespace engine {
namespace {

void WriteAll(int fd, std::string_view bytes, const std::string& folder, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail(folder, name, "cannot write", errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A name in the temporary folder that no other writer of this process uses;
// a file of that name left by an earlier process of the same id is removed.
std::string NewTempName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  const std::string name = std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
  RemoveFileBeneath(folder, name);
  return name;
}

// Removes a temporary file after a failure; the failure reported is the first one.
void DropTempFile(const std::string& folder, const std::string& name) noexcept {
  try {
    RemoveFileBeneath(folder, name);
  } catch (const std::exception& e) {
    LogWarning(e.what());
  }
}

// A new file of `folder` holding `bytes`, flushed to disk when `sync`; its name.
std::string WriteTempFile(const std::string& folder, std::string_view bytes, bool sync) {
  const std::string name = NewTempName(folder);
  FileDescriptor fd = OpenFileBeneath(folder, name, O_WRONLY | O_CREAT | O_EXCL);
  try {
    WriteAll(fd.Get(), bytes, folder, name);
    if (sync && ::fsync(fd.Get()) != 0) Fail(folder, name, "cannot flush to disk", errno);
    if (::close(fd.Release()) != 0) Fail(folder, name, "cannot close", errno);
  } catch (...) {
    DropTempFile(folder, name);
    throw;
  }
  return name;
}

// Makes a rename in `folder` durable; a failure here only loses durability.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) LogWarning(ErrorText("FILES", folder, std::string("cannot flush the folder: ") + std::strerror(errno)));
  if (fd >= 0) ::close(fd);
}

// The spare `name` of `folder` opened for writing and emptied: the one there
// when it is a regular file with a single link, else a new one.
FileDescriptor OpenSpare(const std::string& folder, const std::string& name) {
  FileDescriptor fd = OpenOwnFileBeneath(folder, name, O_WRONLY);
  if (::ftruncate(fd.Get(), 0) != 0) Fail(folder, name, "cannot empty", errno);
  return fd;
}

// An unnamed file is named through its entry in /proc/self/fd (a link
// from a descriptor needs a privilege an app does not have).
std::string SelfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

FileDescriptor OpenUnnamedFile(const std::string& root) {
  if (g_noUnnamedFiles.load() || !CanNameUnnamedFiles()) return FileDescriptor();
  const FileDescriptor folder = OpenRoot(root, true);
  const int fd = ::openat(folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd >= 0) return FileDescriptor(fd);
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return FileDescriptor();  // none here
  Fail(root, "", "cannot create an unnamed file", errno);
}

void LinkFileBeneath(int fd, const std::string& root, std::string_view relative, const std::string& tempFolder) {
  const std::vector<std::string> parts = Parts(root, relative);
  const FileDescriptor folder = MakeWay(OpenRoot(root, true), parts, parts.size() - 1, root);
  const std::string self = SelfPath(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder.Get(), parts.back().c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  if (errno != EEXIST) Fail(root, relative, "cannot name the new file", errno);
  // Something stands there: a temporary name first, then a rename over it, which never follows a link.
  const std::string temp = NewTempName(tempFolder);
  {
    const FileDescriptor tempTop = OpenRoot(tempFolder, true);
    if (::linkat(AT_FDCWD, self.c_str(), tempTop.Get(), temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      Fail(tempFolder, temp, "cannot name the new file", errno);
    }
  }
  try {
    RenameBeneath(tempFolder, temp, root, relative);
  } catch (...) {
    DropTempFile(tempFolder, temp);
    throw;
  }
}

void ReplaceFileThroughSpare(const std::string& root, std::string_view relative, std::string_view bytes,
                             const std::string& tempFolder, std::string_view spare) {
  static std::mutex mutex;  // one spare per name and process: writers of one name take turns
  const std::lock_guard<std::mutex> lock(mutex);
  const std::vector<std::string> toParts = Parts(root, relative);
  const std::string name = std::to_string(::getpid()) + "-" + std::string(spare) + ".spare";
  {
    FileDescriptor fd = OpenSpare(tempFolder, name);
    WriteAll(fd.Get(), bytes, tempFolder, name);
    if (::close(fd.Release()) != 0) Fail(tempFolder, name, "cannot close", errno);
  }
  const FileDescriptor spareFolder = OpenRoot(tempFolder, false);
  const FileDescriptor toFolder = TargetFolder(root, relative, toParts);
  const char* target = toParts.back().c_str();
  struct stat st{};
  const bool present = ::fstatat(toFolder.Get(), target, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (present && S_ISDIR(st.st_mode)) Fail(root, relative, "cannot replace a folder", EISDIR);
  const bool exchanged =
      present && ::renameat2(spareFolder.Get(), name.c_str(), toFolder.Get(), target, RENAME_EXCHANGE) == 0;
  if (!exchanged) {
    // No file to trade with (also one removed meanwhile), or a file system that cannot exchange.
    if (present && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) {
      Fail(root, relative, "cannot exchange it with " + tempFolder + "/" + name, errno);
    }
    if (::renameat(spareFolder.Get(), name.c_str(), toFolder.Get(), target) != 0) {
      Fail(root, relative, "cannot rename " + tempFolder + "/" + name + " to it", errno);
    }
  }
}

void ReplaceFileBeneath(const std::string& root, std::string_view relative, std::string_view bytes,
                        const std::string& tempFolder, bool sync) {
  const std::string temp = WriteTempFile(tempFolder, bytes, sync);
  try {
    RenameBeneath(tempFolder, temp, root, relative);
  } catch (...) {
    DropTempFile(tempFolder, temp);
    throw;
  }
  if (sync) SyncFolder(std::filesystem::path(root + "/" + std::string(relative)).parent_path().string());
}

}  // namespace engine
