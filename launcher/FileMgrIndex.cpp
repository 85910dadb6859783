// The manifest's index by (sub-directory, name) and its cursor for the next
// marked entry; see FileMgrIndex.h for what each check catches.
#include "launcher/FileMgrIndex.h"

#include <bit>
#include <functional>
#include <stdexcept>
#include <utility>

namespace Launcher::detail {

using engine::json::IsNull;
using engine::json::Node;
using engine::json::NodePtr;

const Node::Array& SlotsOf(const NodePtr& files) {
  static const Node::Array kNone;
  return files->IsNull() ? kNone : files->Items();
}

bool Matches(const Node& entry, std::string_view subdir, std::string_view filename) {
  const NodePtr& nm = entry.Get("NM");
  const NodePtr& sd = entry.Get("SD");
  return nm->IsString() && sd->IsString() && nm->AsString() == filename &&
         sd->AsString() == subdir;
}

EntryAt Walk(const Node::Array& slots, std::string_view subdir, std::string_view filename) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!IsNull(slots[i]) && Matches(*slots[i], subdir, filename)) return {slots[i], i};
  }
  return {};
}

// ---- EntryIndex ---------------------------------------------------------------

namespace {

std::uint32_t KeyHash(std::string_view subdir, std::string_view name) {
  const std::hash<std::string_view> hash;
  const std::uint64_t both = hash(subdir) * 31 + hash(name);
  return static_cast<std::uint32_t>(both ^ (both >> 32));
}

// The member's value, or null for a missing key or an entry that is no object.
const Node* Member(const Node& entry, std::string_view key) {
  if (!entry.IsObject()) return nullptr;
  for (const Node::Member& member : entry.Members()) {
    if (member.first == key) return member.second.get();
  }
  return nullptr;
}

// Whether `slot` holds an entry with this key now (never throws).
bool HoldsKey(const Node::Array& slots, std::size_t slot, std::string_view subdir, std::string_view name) {
  if (slot >= slots.size() || IsNull(slots[slot])) return false;
  const Node* nm = Member(*slots[slot], "NM");
  const Node* sd = Member(*slots[slot], "SD");
  return nm && sd && nm->IsString() && sd->IsString() && nm->AsString() == name && sd->AsString() == subdir;
}

}  // namespace

EntryAt EntryIndex::Find(const NodePtr& files, std::string_view subdir, std::string_view name) {
  const Node::Array& slots = SlotsOf(files);
  if (files != files_ || slots.size() != size_) {
    // Walks until the walks an index would have spared have read as many
    // slots as it holds: a hit's walk up to its slot, and one that throws
    // whole; a miss walks either way (see below), so it counts nothing.
    if (walked_ < slots.size()) {
      walked_ += slots.size();
      EntryAt found = Walk(slots, subdir, name);
      walked_ -= found.entry ? slots.size() - found.slot - 1 : slots.size();
      return found;
    }
    Rebuild(files, false);
  }
  const Bucket& bucket = Probe(slots, KeyHash(subdir, name), subdir, name);
  if (bucket.slot != kEmptyBucket && bucket.slot < unreadable_) return {slots[bucket.slot], bucket.slot};
  // A miss, or an unreadable entry before the hit: the walk decides (and
  // throws where it should). When it finds what the index did not hold, the
  // tree changed behind the index.
  EntryAt found = Walk(slots, subdir, name);
  if (found.entry) Rebuild(files, false);
  return found;
}

EntryAt EntryIndex::FindIndexed(std::string_view subdir, std::string_view name) const {
  if (!files_) return {};
  const Node::Array& slots = SlotsOf(files_);
  const Bucket& bucket = Probe(slots, KeyHash(subdir, name), subdir, name);
  if (bucket.slot == kEmptyBucket) return {};
  return {slots[bucket.slot], bucket.slot};
}

void EntryIndex::Rebuild(const NodePtr& files, bool strict) {
  const Node::Array& slots = SlotsOf(files);
  // A bucket holds a slot in 32 bits; no manifest that fits in memory comes near.
  if (slots.size() >= kEmptyBucket) throw std::length_error("FileMgr: too many entries to index");
  files_.reset();  // stays unset should a strict rebuild throw
  buckets_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * slots.size() + 2)), Bucket{});
  used_ = 0;
  unreadable_ = kEmpty;
  walked_ = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) Add(slots, i, strict);
  files_ = files;
  size_ = slots.size();
}

void EntryIndex::Added(const NodePtr& files) {
  if (!files_) return;  // not indexed yet: the first query indexes everything
  const Node::Array& slots = SlotsOf(files);
  if (files != files_ || slots.size() != size_ + 1) return Rebuild(files, false);  // not the list indexed
  if (slots.size() >= kEmptyBucket) throw std::length_error("FileMgr: too many entries to index");
  if (2 * (used_ + 1) > buckets_.size()) Grow(2 * buckets_.size());
  Add(slots, size_++, false);
}

EntryIndex::Bucket& EntryIndex::Probe(const Node::Array& slots, std::uint32_t hash, std::string_view subdir,
                                      std::string_view name) const {
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Bucket& bucket = buckets_[i];
    if (bucket.slot == kEmptyBucket) return bucket;
    if (bucket.hash == hash && HoldsKey(slots, bucket.slot, subdir, name)) return bucket;
  }
}

void EntryIndex::Add(const Node::Array& slots, std::size_t slot, bool strict) {
  const NodePtr& entry = slots[slot];
  if (IsNull(entry)) return;
  if (strict) Matches(*entry, {}, {});  // throws as the walk would
  const Node* nm = Member(*entry, "NM");
  const Node* sd = Member(*entry, "SD");
  if (!nm || !sd) {  // not an object, or a key missing: a walk throws here
    unreadable_ = std::min(unreadable_, slot);
    return;
  }
  if (!nm->IsString() || !sd->IsString()) return;  // matches nothing
  const std::uint32_t hash = KeyHash(sd->AsString(), nm->AsString());
  Bucket& bucket = Probe(slots, hash, sd->AsString(), nm->AsString());
  if (bucket.slot != kEmptyBucket) return;  // an earlier entry holds the key
  bucket = Bucket{hash, static_cast<std::uint32_t>(slot)};
  ++used_;
}

// Rehashes into `size` buckets by the hashes kept (the keys are not read again).
void EntryIndex::Grow(std::size_t size) {
  std::vector<Bucket> old = std::exchange(buckets_, std::vector<Bucket>(size));
  const std::size_t mask = size - 1;
  for (const Bucket& bucket : old) {
    if (bucket.slot == kEmptyBucket) continue;
    std::size_t i = bucket.hash & mask;
    while (buckets_[i].slot != kEmptyBucket) i = (i + 1) & mask;
    buckets_[i] = bucket;
  }
}

// ---- MarkCursor ---------------------------------------------------------------

std::size_t MarkCursor::Next(const NodePtr& files) {
  const Node::Array& slots = SlotsOf(files);
  if (files != files_ || next_ > slots.size()) {
    files_ = files;
    next_ = 0;
  }
  for (; next_ < slots.size(); ++next_) {
    const NodePtr& entry = slots[next_];
    if (!IsNull(entry) && entry->Get("ST")->AsInt() == 1) break;
  }
  return next_;
}

}  // namespace Launcher::detail
