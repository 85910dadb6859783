// StoreCheck: whether the local store holds what a server manifest lists —
// every entry's file where the resource download stores it (the store, "/"
// and the entry's "NM"), with the entry's MD5 sign "SI".
#pragma once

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

// Reads every listed file of `store` (a folder path) and compares its MD5
// with the entry's sign. Holes and entries whose name is null are skipped; an
// entry that cannot be read or names a place outside the store is a mismatch.
StoreCheck CheckStore(const Launcher::FileMgr& server, const std::string& store);

}  // namespace player
