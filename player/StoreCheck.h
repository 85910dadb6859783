// StoreCheck: whether the local store holds what a server manifest lists —
// every entry's file where the resource download stores it (the store, "/"
// and the entry's "NM"), with the entry's MD5 sign "SI".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Launcher {
class FileMgr;
}

namespace player {

struct StoreCheck {
  int entries = 0;                      // entries of the manifest looked at
  std::vector<std::string> mismatches;  // "name (missing)", "name (differs)", ...
  bool Matches() const { return mismatches.empty(); }
};

// What a file was when the launcher verified it by MD5 in this run.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t bytes = 0, modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the regular file at `path`; none when there is no such file.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// Store paths of the files verified in this run, as they were then.
using VerifiedFiles = std::map<std::string, FileIdentity>;

// Compares every listed file of `store` (a folder path) with the entry's
// sign: by its MD5 (the files hashed together, on several threads when there
// are many), unless the launcher verified it in this run and it is still the
// very file it was then (same inode, size and time of change).
// Holes and entries whose name is null are skipped; an entry that cannot be
// read or names a place outside the store is a mismatch.
StoreCheck CheckStore(const Launcher::FileMgr& server, const std::string& store, const VerifiedFiles& verified = {});

}  // namespace player
