// IndexedList: an ordered list of weak handles whose members each keep their
// index in it, so that a member leaves in constant time: its entry becomes a
// hole, and the holes are closed (keeping the order) once they are half the
// list. Each entry may carry `Extra`, data of the list's own about the member.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

struct NoExtra {};

template <class T, class Extra = NoExtra>
class IndexedList {
 public:
  // Adds `item` last; `slot` (a field of the item) holds its index from now on.
  void Add(T& item, std::size_t& slot, Extra extra = {}) {
    if (holes_ * 2 > entries_.size()) Compact();
    slot = entries_.size();
    entries_.push_back({Ref<T>(item), &slot, std::move(extra)});
  }
  // Takes `item`, found at `slot`, out of the list.
  void Remove(const T& item, std::size_t slot) {
    if (slot >= entries_.size() || entries_[slot].ref.Id() != item.Id()) return;
    entries_[slot].ref = nullptr;
    ++holes_;
  }
  // The live members (IsLive), in the order they were added.
  void CollectLive(std::vector<T*>& live) {
    if (holes_ * 2 > entries_.size()) Compact();
    live.clear();
    for (const Entry& e : entries_) {
      if (T* item = e.ref.Get(); item && item->IsLive()) live.push_back(item);
    }
  }
  // Calls `visit(handle, extra)` for each member that was not taken out, in
  // order, without looking the handle up; `visit` must not add or remove members.
  template <class Fn>
  void ForEachEntry(Fn&& visit) {
    if (holes_ * 2 > entries_.size()) Compact();
    for (Entry& e : entries_) {
      if (e.ref.Id() != 0) visit(std::as_const(e.ref), e.extra);
    }
  }
  std::vector<T*> Live() {
    std::vector<T*> live;
    CollectLive(live);
    return live;
  }

 private:
  struct Entry {
    Ref<T> ref;
    std::size_t* slot;  // written only while `ref` finds its item
    Extra extra;
  };
  void Compact() {
    std::size_t kept = 0;
    for (const Entry& e : entries_) {
      if (!e.ref.Get()) continue;
      *e.slot = kept;
      entries_[kept++] = e;
    }
    entries_.resize(kept);
    holes_ = 0;
  }

  std::vector<Entry> entries_;
  std::size_t holes_ = 0;
};

}  // namespace engine
