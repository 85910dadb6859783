// The object table: slots hold a pointer and a generation that grows each
// time the slot is freed, so a stale id never finds the slot's next tenant.
#include "platform/engine/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

Table& Objects() {
  static Table table;
  return table;
}

}  // namespace

Object::Object() {
  Table& t = Objects();
  std::uint32_t slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[slot].object = this;
  ++t.live;
  id_ = (static_cast<ObjectId>(t.slots[slot].generation) << 32) | (slot + 1u);
}

Object::~Object() {
  Table& t = Objects();
  const auto slot = static_cast<std::uint32_t>((id_ & 0xffffffffu) - 1u);
  t.slots[slot].object = nullptr;
  ++t.slots[slot].generation;
  t.free.push_back(slot);
  --t.live;
}

Object* Object::Lookup(ObjectId id) {
  if (id == 0) return nullptr;
  Table& t = Objects();
  const std::uint64_t slot = (id & 0xffffffffu) - 1u;
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  if (s.generation != static_cast<std::uint32_t>(id >> 32)) return nullptr;
  return s.object;
}

std::size_t Object::LiveCount() { return Objects().live; }

}  // namespace engine
