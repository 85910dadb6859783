// The manifest's look-ups without a walk per query: EntryIndex finds the
// first entry of a (sub-directory, name) (after the first few look-ups,
// which walk) and MarkCursor the first entry still
// marked for download, both giving exactly what a walk of "Files" in slot
// order gives (holes skipped; an entry whose "NM" or "SD" is not a text
// matches nothing; an entry whose key cannot be read throws where the walk
// reaches it). FileMgr keeps both in step with its own changes. The tree's
// nodes are shared, so "Files" can also change behind FileMgr's back; each
// query checks what it can in constant time and falls back to the walk (and
// a rebuild) when that check fails:
//   - "Files" replaced by another node, or its slot count changed;
//   - a hit is read back from the entry now in its slot, so an entry renamed,
//     deleted or replaced since it was indexed is never answered for its old key;
//   - a miss, which the walk confirms (misses are rare: the download phase
//     looks up names that both manifests list).
// Not seen until the next rebuild: an in-place change on the tree that gives
// an entry before the index's answer the key asked for (a rename, a slot
// replaced) or makes it unreadable; and, for the cursor, an entry before it
// marked on the tree (its "ST" set to 1, or a slot replaced by a marked entry).
// FileMgr itself makes no such change.
//
// EntryTexts keeps each entry's written form from one manifest write to the
// next (the download rewrites the whole manifest every 20 files, and only
// those 20 entries change in between); it is exact, see the class.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace Launcher::detail {

// An entry and its slot in "Files"; `entry` is empty when there is none.
struct EntryAt {
  engine::json::NodePtr entry;
  std::size_t slot = 0;
};

// The slots of a "Files" value: none for a JSON null; an error for another
// kind that is not an array.
const engine::json::Node::Array& SlotsOf(const engine::json::NodePtr& files);

// Whether a filled entry has this sub-directory and name; an entry whose name
// or sub-directory is null (or not a text) matches nothing; throws when the
// entry is not an object or lacks either key.
bool Matches(const engine::json::Node& entry, std::string_view subdir, std::string_view filename);

// The first filled entry of `slots` with this sub-directory and name.
EntryAt Walk(const engine::json::Node::Array& slots, std::string_view subdir, std::string_view filename);

class EntryIndex {
 public:
  // The first entry of `files` (the manifest's "Files" value) with this key.
  // Until `files` is indexed, look-ups walk, and the index is built once the
  // walks it would have spared (those of hits) have read as many slots as it
  // holds: a start on a current store asks for a handful of files, found
  // early in the list or not at all, and builds no index.
  EntryAt Find(const engine::json::NodePtr& files, std::string_view subdir, std::string_view name);
  // Indexes `files` anew. With `strict`, first throws as the walk does at the
  // first entry whose key cannot be read (for callers that must fail before
  // they change anything); otherwise such an entry is remembered, and a query
  // whose answer lies beyond it walks (and throws there).
  void Rebuild(const engine::json::NodePtr& files, bool strict);
  // The index's answer alone, for a caller that has just rebuilt it and
  // changes the entries only through FileMgr meanwhile.
  EntryAt FindIndexed(std::string_view subdir, std::string_view name) const;
  // `files` gained an entry in a new last slot (AddFile): indexed at once when
  // the index is in use, so a comparison that adds many files stays linear.
  void Added(const engine::json::NodePtr& files);

 private:
  // One slot of the open-addressing table, in eight bytes (the index lives
  // beside every entry of the manifest): the low 32 bits of a key's hash and
  // the slot of its first entry. The key itself is read from the entry at
  // each probe, so a bucket whose entry was renamed, deleted or replaced
  // matches nothing.
  struct Bucket {
    std::uint32_t hash = 0;
    std::uint32_t slot = kEmptyBucket;
  };
  static constexpr std::uint32_t kEmptyBucket = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::size_t kEmpty = std::numeric_limits<std::size_t>::max();

  // The bucket holding this key among `slots`, or the empty bucket where it would go.
  Bucket& Probe(const engine::json::Node::Array& slots, std::uint32_t hash, std::string_view subdir,
                std::string_view name) const;
  void Add(const engine::json::Node::Array& slots, std::size_t slot, bool strict);
  void Grow(std::size_t size);

  mutable std::vector<Bucket> buckets_;  // a power of two in size, at most half used
  std::size_t used_ = 0;
  engine::json::NodePtr files_;  // the node indexed, held so that its identity stays meaningful
  std::size_t size_ = 0;         // its slot count when indexed
  std::size_t unreadable_ = kEmpty;  // first slot a walk throws at
  std::size_t walked_ = 0;           // slots read by walks since the last rebuild
};

// The first slot that may still be marked for download: no filled slot
// before it reads "ST" 1.
class MarkCursor {
 public:
  // The first filled slot of `files` from the cursor on whose "ST" reads 1
  // (the size when none); a "ST" that cannot be read throws, and the cursor
  // stays on that slot.
  std::size_t Next(const engine::json::NodePtr& files);
  // A slot was marked: the cursor goes back to it when it lies beyond.
  void MarkedAt(std::size_t slot) { next_ = std::min(next_, slot); }
  // Any slot may have been marked.
  void Reset() { next_ = 0; }

 private:
  engine::json::NodePtr files_;
  std::size_t next_ = 0;
};

// The members an entry's written form is made of: the first member of each
// written key, in the order "NM", "SD", "DLSI", "SI", "ST", "SZ"; null where
// a key is missing.
using EntrySources = std::array<const engine::json::NodePtr*, 6>;

// A JSON value never changes in place: a member changes when its object
// stores another node under the key. So an entry's text is reused only while
// its slot holds the very entry node it was made from and that node's
// sources are the very nodes it was made from; every node compared is held
// here, so none can be freed and another take its address.
class EntryTexts {
 public:
  // The text kept for `slot` when it was made from `entry` and `sources`; else null.
  const std::string* Find(std::size_t slot, const engine::json::NodePtr& entry, const EntrySources& sources) const;
  // Keeps `text` for `slot`, made from `entry` and `sources`.
  void Keep(std::size_t slot, const engine::json::NodePtr& entry, const EntrySources& sources, std::string text);
  // Forgets the slots from `slots` on.
  void Trim(std::size_t slots);

 private:
  struct Kept {
    engine::json::NodePtr entry;
    std::array<engine::json::NodePtr, 6> sources;
    std::string text;
  };
  std::vector<Kept> kept_;
};

}  // namespace Launcher::detail
