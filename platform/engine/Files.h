// Small file helpers of the engine layer, and the file operations confined
// beneath a folder: a `relative` path ("a/b.bin": no leading "/", no empty,
// "." or ".." part) resolves beneath its `root` and follows no symbolic link
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or an O_NOFOLLOW walk
// from the root's descriptor one part at a time where the kernel lacks
// openat2). The root itself is the caller's and is trusted. The operations
// that create remove a link found where a folder or the file belongs, never
// following it. Failures throw IoError naming the path and the reason.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The whole file as bytes in a text; IoError naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// An open file descriptor, closed when dropped.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int Get() const { return fd_; }
  // Hands the descriptor over; this one no longer closes it.
  int Release();

 private:
  int fd_ = -1;
};

// Opens the file `relative` beneath `root` with the flags of open(2). With
// O_CREAT the root and the folders on the way are made when missing, and a
// link in the way or at the file's place is removed first.
FileDescriptor OpenFileBeneath(const std::string& root, std::string_view relative, int flags,
                               mode_t mode = 0644);
// Makes the folder `relative` beneath `root` with every folder on the way
// (the root too), removing links that stand where one belongs.
void MakeFoldersBeneath(const std::string& root, std::string_view relative);
// Renames `from` beneath `fromRoot` to `to` beneath `toRoot` (one file
// system, so the move is atomic), making `to`'s folders. A file at `to` is
// replaced when `replace`, else the rename fails; a link there is removed.
void RenameBeneath(const std::string& fromRoot, std::string_view from, const std::string& toRoot,
                   std::string_view to, bool replace = true);
// Deletes the file or link `relative` beneath `root`; false when none is
// there (a folder, or a link on the way, counts as none).
bool RemoveFileBeneath(const std::string& root, std::string_view relative);

// Replaces the file `relative` beneath `root` with `bytes` only once they
// are whole in a new file of `tempFolder` (on the same file system), which
// is then renamed into place: a failed or interrupted write keeps the
// previous file and leaves no temporary one. `sync` also flushes the file and
// its folder to disk, so that the new file survives a power cut. IoError
// naming the path and the reason.
void ReplaceFileBeneath(const std::string& root, std::string_view relative, std::string_view bytes,
                        const std::string& tempFolder, bool sync = false);

// Makes `folder` and every folder on the way; IoError naming it and the reason.
void MakeFolders(const std::filesystem::path& folder);

// The file's first line without its line end ("" for an empty file);
// IoError naming the file when it cannot be read.
std::string ReadFirstLine(const std::filesystem::path& path);

// Tests: resolve by the per-part walk, as on a kernel without openat2.
void ResolveByWalkForTesting(bool on);

}  // namespace engine
