// The patch manifest "files.ini": one parsed manifest (the field `config`, a
// JSON tree of shared nodes) with its queries, entry updates, comparison and
// writer, and the static path rules of the local store "<persistent>/BundleDB".
// Every instance operation but the two that set `config` needs it set; a
// missing key, a null text or a non-integer where one is read throws. Look-ups
// by key and of the next marked entry go through an index and a cursor kept
// in step with the entries (FileMgrIndex.h); they answer as a walk would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/FileMgrIndex.h"
#include "platform/json/Json.h"

namespace Launcher {

class FileMgr {
 public:
  enum class FileState : std::int32_t { None = 0, NeedUpdate = 1, NeedDel = 2 };

  // One file found by the build-side scan, fields in the written key order.
  struct FileData {
    std::string NM;
    std::int64_t SZ = 0;
    std::string SI;
    std::string SD;
    std::int32_t ST = 0;
  };

  FileMgr() = default;
  FileMgr(const FileMgr&) = delete;  // a copy would share the tree
  FileMgr& operator=(const FileMgr&) = delete;
  FileMgr(FileMgr&&) = default;
  FileMgr& operator=(FileMgr&&) = default;

  // ---- Loading
  // Parses the text into `config` ("" gives the default manifest); on failure
  // (a null text included) logs two error lines, keeps `config` and returns false.
  bool InitWithString(std::optional<std::string_view> jsonStr);
  // Build side: `config` becomes the manifest of every file under `root`.
  void InitWithPath(const std::string& root);
  // The manifest tree; empty until a load succeeds.
  const engine::json::NodePtr& GetConfig() const { return config; }
  // The slots of "Files", holes included; none when "Files" is null.
  const engine::json::Node::Array& Entries() const;

  // ---- Versions ("VerNum" and "LauncherVerNum", 0 when absent)
  std::int32_t GetVerNum() const;
  std::int32_t GetLauncherVerNum() const;
  void SetVerNum(std::int32_t ver);

  // ---- Writing: the manifest's text form, replacing `path` only once the
  // whole text is written (for the store's manifest, which the download
  // rewrites every few files, a spare file of GetLocalTempPath() exchanged
  // with it; for any other a new file of the same folder, flushed to disk and
  // renamed over it, its folder flushed too). A link at `path` is replaced,
  // not followed. A store manifest that a power cut leaves unreadable counts
  // as missing at the next check.
  void FlushConfig(const std::string& path) const;

  // ---- Entry queries
  // The first entry with this sub-directory and name, or an empty pointer.
  engine::json::NodePtr GetFile(std::string_view subdir, std::string_view filename) const;
  bool HasFile(std::string_view subdir, std::string_view filename) const;
  // The name of the first entry marked for download, its "SD" in `subDir`;
  // nullopt and "" when none is marked.
  std::optional<std::string> GetUpdateFilePath(std::string& subDir) const;
  bool IsNeedDownloadPatch() const;
  // "SZ" of the first entry with exactly this sub-directory and name; 0 when none.
  std::int32_t GetFileSizeFromConfig(std::string_view subDir, std::string_view fileName) const;

  // ---- Entry updates
  void SetStateForAll(FileState state);
  void SetFileState(std::string_view subdir, std::string_view fname, FileState state);
  // Records the server entry's "SI" node as this entry's "DLSI"; false, changing
  // nothing, when either entry is missing or that very node is already recorded.
  bool SetFileDownLoadSign(std::string_view subdir, std::string_view fname, const FileMgr& fmg);
  // This entry takes the other manager's "SI" and "SZ" nodes (when both hold it).
  void UpdateFileInfor(std::string_view subdir, std::string_view fname, const FileMgr& fmg);
  void AddFile(std::string_view subdir, std::string_view filename, std::int64_t size,
               std::string_view sign, std::int32_t state);
  // Empties every entry with exactly this sub-directory and name and leaves a hole.
  void DelFile(std::string_view subdir, std::string_view filename);

  // ---- Local files named by the entries (`savepath` + "/" + "NM")
  void DeleteNeedUpdateLocalFiles(const std::string& savepath) const;
  void DeleteAllTheLocalFiles(const std::string& savepath) const;

  // ---- Comparison (static)
  // Marks in `local` the files that are missing or whose sign differs by name;
  // returns their count and their server sizes' 32-bit sum in `totalBytes`.
  static std::int32_t FileMgrFastCompare(FileMgr& local, const FileMgr& server,
                                         std::int32_t& totalBytes, bool modifyLocalFile);
  // The same by sub-directory and name; always marks.
  static std::int32_t FileMgrCompare(FileMgr& local, const FileMgr& server,
                                     std::int32_t& totalBytes);
  // Does nothing.
  static void FileMgrDelUnUsedForLocal(FileMgr& local, const FileMgr& server,
                                       std::string_view subDirName);
  static FileMgr CreateWithPath(const std::string& root);

  // ---- Files (static)
  // 32 lower-case hexadecimal digits; "X" (logged) when the file cannot be read.
  static std::string GetMD5HashFromFile(const std::string& fileName);
  // The length in bytes; 0 (logged) when it cannot be read.
  static std::int64_t GetFileSize(const std::string& path);
  // The first line of `path` + "//" + `name`; "error" when the file does not
  // exist, nullopt when it is empty.
  static std::optional<std::string> LoadFile(const std::string& path, std::string_view name);
  // Replaces `path` + "/" + `name` with the first `length` bytes of `info`.
  static void SaveToLocalFile(const std::string& path, std::string_view subDir,
                              std::string_view name, std::string_view info, std::int32_t length);
  // Replaces `path` + `subDir` + `name` with the first `length` bytes of `info`.
  static void SaveToLocalFileEx(const std::string& path, std::string_view subDir,
                                std::string_view name, std::string_view info, std::int32_t length);
  // Empties the folder tree `dirs`, sparing folders whose path holds "SaveData";
  // the folder itself goes too unless `isRoot`.
  static void DeleteDirs(const std::string& dirs, bool isRoot);

  // ---- Path rules (static)
  static std::string GetLocalSavePath(std::string_view subDirName = {});
  static std::string GetLocalSavePathOfFilesIni(std::string_view subDirName = {});
  static std::string GetPackageDataPath(std::string_view filename);
  // The folder of the store's temporary files, beside the store on the same
  // file system, where no manifest name can reach.
  static std::string GetLocalTempPath();
  // Moves a finished temporary file to GetLocalSavePath() + `subDir` + `name`
  // (the path check applies; the name's folders are made; no link on the way
  // is followed), replacing what is there.
  static void MoveIntoStore(const std::string& tempFile, std::string_view subDir, std::string_view name);
  // Names the unnamed file `fd` (engine::OpenUnnamedFile in GetLocalTempPath())
  // GetLocalSavePath() + `subDir` + `name`, likewise.
  static void LinkIntoStore(int fd, std::string_view subDir, std::string_view name);
  // Deletes whatever an earlier run left in GetLocalTempPath(); a failure is
  // logged as a warning, never thrown.
  static void ClearLocalTemp();
  // `base` + `subDir` + `name` for a file inside the folder `base`; throws
  // engine::ArgumentError when the two would leave it (a NUL byte, an absolute
  // name, a sub-directory not starting with "/", an empty, "." or ".." part).
  static std::string PathInStore(std::string_view base, std::string_view subDir,
                                 std::string_view name);

 private:
  const engine::json::NodePtr& Config() const;
  const engine::json::NodePtr& FilesNode() const { return Config()->Get("Files"); }
  detail::EntryAt Locate(std::string_view subdir, std::string_view filename) const;
  std::int32_t ReadVersion(std::string_view key) const;  // 0 when absent
  void createConfigFile(const std::string& path) const;
  std::string ConfigText() const;

  engine::json::NodePtr config;
  // Caches over config's "Files"; queries that change nothing refresh them.
  mutable detail::EntryIndex index_;
  mutable detail::MarkCursor marked_;
  mutable detail::EntryTexts texts_;
};

}  // namespace Launcher
