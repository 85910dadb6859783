// The store's self-check and the marker of an update under way (see StoreRepair.h).
#include "launcher/StoreRepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "launcher/FileMgr.h"
#include "launcher/LoadMetadata.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace Launcher::repair {
namespace {

constexpr std::string_view kMarkedPrefix = "LauncherMain: store file found damaged, marked for download: ";
constexpr const char* kMarkerName = "files.ini.updating";  // beside the manifest
constexpr std::size_t kFilesPerThread = 64;  // below this, one thread hashes them all
constexpr unsigned kMaxThreads = 16;

[[noreturn]] void ThrowIo(const std::string& path, const char* what, int error) {
  throw engine::IoError("StoreRepair: [" + path + "] " + what + ": " + std::strerror(error));
}

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

std::string Md5OfFile(const std::string& path) {
  const engine::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return "X";
  engine::crypto::Md5Sum sum;
  std::vector<char> buffer(engine::crypto::kMd5BlockBytes);
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
    if (got == 0) return sum.HexDigest();
    if (got < 0) {
      if (errno == EINTR) continue;
      return "X";
    }
    sum.Update(buffer.data(), static_cast<std::size_t>(got));
  }
}

const std::vector<std::string>& LoadedFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> names = {"bgloading.orbel", "launcherui.orbel", "GameDll.dll.bytes", "luasrc.orbel"};
    for (const std::string& name : LoadMetadata::AOTMetaAssemblyNames) names.push_back(name + ".bytes");
    return names;
  }();
  return files;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

bool Verified::Holds(const std::string& path, const std::string& sign) const {
  const auto seen = seen_.find(path);
  return seen != seen_.end() && seen->second.sign == sign && StampOf(path) == seen->second.stamp;
}

void Verified::Note(const std::string& path, const std::string& sign, const FileStamp& stamp) {
  seen_[path] = Seen{sign, stamp};
}

std::optional<std::string> Damage(const std::string& path, const std::string& sign, std::optional<std::int64_t> size,
                                  Verified* verified, const std::optional<std::string>& md5) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::string("missing");
  if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
  if (size && info.st_size != *size) {
    return "its size " + std::to_string(info.st_size) + " is not the listed " + std::to_string(*size);
  }
  if (verified && verified->Holds(path, sign)) return std::nullopt;
  const std::optional<FileStamp> before = StampOf(path);
  const std::string taken = md5 ? *md5 : Md5OfFile(path);
  if (taken != sign) return "its MD5 " + taken + " is not the listed " + sign;
  if (verified && before && StampOf(path) == before) verified->Note(path, sign, *before);
  return std::nullopt;
}

void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto threads = static_cast<unsigned>(
      std::min<std::size_t>({cores, kMaxThreads, (count + kFilesPerThread - 1) / kFilesPerThread}));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;  // joined as they go, before this returns
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
}

std::vector<std::string> Md5OfFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> signs(paths.size());
  ForEachInParallel(paths.size(), [&](std::size_t i) { signs[i] = Md5OfFile(paths[i]); });
  return signs;
}

void MarkForDownload(FileMgr& local, const std::string& name, const std::string& path, const std::string& reason) {
  const engine::json::NodePtr entry = local.GetFile("/", name);
  if (!entry) return;
  entry->Set("SI", engine::json::MakeString(""));
  local.SetFileState("/", name, FileMgr::FileState::NeedUpdate);
  engine::LogWarning(MarkedLine(name, "[" + path + "] " + reason));
}

std::string MarkedLine(const std::string& name, const std::string& reason) {
  return std::string(kMarkedPrefix) + name + " (" + reason + ")";
}

std::optional<std::string> MarkedName(std::string_view line) {
  if (!line.starts_with(kMarkedPrefix) || line.back() != ')') return std::nullopt;
  const std::size_t open = line.find(" ([", kMarkedPrefix.size());
  if (open == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(kMarkedPrefix.size(), open - kMarkedPrefix.size()));
}

std::string MarkerPath() { return FileMgr::GetLocalSavePath() + "/" + kMarkerName; }

bool MarkerPresent() {
  struct stat info {};
  return ::lstat(MarkerPath().c_str(), &info) == 0;
}

void SetMarker() {
  // Written beneath the store without following a link; flushed, and the folder too, so it is on disk first.
  engine::ReplaceFileBeneath(FileMgr::GetLocalSavePath(), kMarkerName, "an update of this store is under way\n",
                             FileMgr::GetLocalTempPath(), true);
}

void ClearMarker(const std::string& store) {
  const engine::FileDescriptor folder(::open(store.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) ThrowIo(store, "cannot open the folder", errno);
  if (::syncfs(folder.Get()) != 0) ThrowIo(store, "cannot sync the file system", errno);
  engine::RemoveFileBeneath(store, kMarkerName);
}

}  // namespace Launcher::repair
