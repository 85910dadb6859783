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

// The whole file as bytes in a text; IoError naming the file when it cannot
// be read or is not a regular file (a named pipe or a device is never read).
std::string ReadWholeFile(const std::filesystem::path& path);

class FileDescriptor;

// Opens `path` for reading without waiting on it (O_NONBLOCK): the regular
// file's descriptor, or an empty one when something else stands there (a
// named pipe, a device, a folder; with `noFollow` a symbolic link too).
// IoError naming the file when it cannot be opened at all.
FileDescriptor OpenRegularFile(const std::string& path, bool noFollow = false);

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
// Opens the file `relative` beneath `root` for writing (`flags` holds
// O_WRONLY or O_RDWR; O_CREAT is implied) only when it is a regular file
// with a single link, so that no write reaches a file elsewhere through a
// hard link; anything else at its place (a hard-linked file, a named pipe, a
// device) is removed first and a new, empty file made. The open never waits.
FileDescriptor OpenOwnFileBeneath(const std::string& root, std::string_view relative, int flags);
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

// A new file without a name in the folder `root` (made when missing), open
// for reading and writing, for LinkFileBeneath to name once its content is
// right; it vanishes when closed unnamed, also when the process dies. An
// empty descriptor where the system has no such files or could not name one
// (the caller then uses a named file); IoError for any other failure.
FileDescriptor OpenUnnamedFile(const std::string& root);
// Names the unnamed file `fd` (from OpenUnnamedFile) `relative` beneath
// `root`, making `relative`'s folders. A file or link already at `relative`
// is replaced at once: the new file first takes a temporary name in
// `tempFolder` (same file system) and is renamed over it. IoError naming the
// path and the reason.
void LinkFileBeneath(int fd, const std::string& root, std::string_view relative, const std::string& tempFolder);

// Replaces the file `relative` beneath `root` with `bytes` through a spare
// file of `tempFolder` named after `spare` and this process: the bytes are
// written whole into the spare, which then trades places with the file in
// one atomic exchange, so that the file's previous content becomes the next
// spare. After a crash the name holds the previous content or the new one,
// whole. Nothing is flushed to disk (the file is rewritten often): after a
// power cut the content may be neither. A file rewritten often so costs the
// file system neither a new file nor a deleted one each time (on a file
// system without a journal every freshly deleted file slows the creation of
// each later one for a few seconds). A spare that is not a regular file with
// a single link is replaced by a new one, never written into. Where the file
// is missing, or the file system cannot exchange, the spare is renamed into
// place. A failed write keeps the previous file. IoError naming the path and
// the reason.
void ReplaceFileThroughSpare(const std::string& root, std::string_view relative, std::string_view bytes,
                             const std::string& tempFolder, std::string_view spare);

// Makes `folder` and every folder on the way; IoError naming it and the reason.
void MakeFolders(const std::filesystem::path& folder);

// The file's first line without its line end ("" for an empty file);
// IoError naming the file when it cannot be read.
std::string ReadFirstLine(const std::filesystem::path& path);

// Tests: resolve by the per-part walk, as on a kernel without openat2.
void ResolveByWalkForTesting(bool on);
// Tests: OpenUnnamedFile finds no unnamed files, as on a system without them.
void UnnamedFilesForTesting(bool on);

}  // namespace engine
