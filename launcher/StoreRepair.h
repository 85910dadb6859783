// What the local manifest calls verified, checked against the store where
// the launcher looks: a file it lists as verified that is missing, not a
// regular file, or holds another MD5 is marked for download again, so that
// the next comparison counts it changed and fetches it.
//
// Two cases are checked at a check's start: the files the launcher loads
// itself (LoadedFiles), at every start; and, after an update that did not
// end (the marker beside the manifest), every entry listed as verified.
// The marker is made, and flushed to disk, before a patch phase's first
// file, and removed only once the phase's last manifest write and every
// file are on disk (one sync of the store's file system), or once a start
// that found it has checked every verified entry and its marks are on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

class FileMgr;

namespace repair {

// The store files the launcher loads itself: the two loading-screen bundles,
// the game module and the system modules, and the script bundle.
const std::vector<std::string>& LoadedFiles();

// What a file was when it was checked: a later check trusts an earlier one
// while all of these stay the same.
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t bytes = 0, modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file at `path` (not through a link); none otherwise.
std::optional<FileStamp> StampOf(const std::string& path);

// Store files whose MD5 was found equal to a sign in this run, as they were then.
class Verified {
 public:
  // Whether `path` was found to hold `sign` and is still that very file.
  bool Holds(const std::string& path, const std::string& sign) const;
  void Note(const std::string& path, const std::string& sign, const FileStamp& stamp);

 private:
  struct Seen {
    std::string sign;
    FileStamp stamp;
  };
  std::map<std::string, Seen> seen_;
};

// Why the file at `path` is not what an entry listing `sign` (and, when
// given, `size`) as verified says: "missing", "not a regular file", "its
// size ..." or "its MD5 ... is not the listed ..."; none when it is. The
// size is compared first; a file `verified` holds is not hashed again, and
// one found right is noted there. `md5` is a sign already taken, if any.
std::optional<std::string> Damage(const std::string& path, const std::string& sign, std::optional<std::int64_t> size,
                                  Verified* verified, const std::optional<std::string>& md5 = std::nullopt);

// Runs work(i) for each i below `count`, on several threads when there are
// many (up to the cores, at most 16); returns once all have run. `work` must
// be safe to run for different i at once.
void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work);

// The MD5 of the regular file at `path`, opened without following a link;
// "X" when it cannot be read.
std::string Md5OfFile(const std::string& path);
// The MD5 of each file (as Md5OfFile), taken on several threads when there are many.
std::vector<std::string> Md5OfFiles(const std::vector<std::string>& paths);

// Marks `name` (under "/") for download again: "ST" 1, and "SI" emptied as
// in an entry the comparison adds, so the comparison counts it changed.
// Logs the line the player reads (MarkedLine).
void MarkForDownload(FileMgr& local, const std::string& name, const std::string& path, const std::string& reason);

// The log line of a marked file, and the name it gives back; none for any other line.
std::string MarkedLine(const std::string& name, const std::string& reason);
std::optional<std::string> MarkedName(std::string_view line);

// ---- the marker of an update under way ("files.ini.updating" beside the manifest)
std::string MarkerPath();
bool MarkerPresent();
// Writes the marker and flushes it and the store folder to disk; IoError on failure.
void SetMarker();
// Syncs the file system of the store `store` (FileMgr::GetLocalSavePath(),
// passed in so that this may run on any thread), then removes its marker;
// IoError (the marker kept) when the sync fails.
void ClearMarker(const std::string& store);

}  // namespace repair
}  // namespace Launcher
