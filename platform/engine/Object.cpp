// The object table: slots hold a pointer and a generation that grows each
// time the slot is freed, so a stale id never finds the slot's next tenant.
#include "platform/engine/Object.h"

#include <vector>

namespace engine {
namespace {

struct Table {
  std::vector<Object::TableSlot> slots;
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

const std::vector<Object::TableSlot>& Object::Slots() { return Objects().slots; }

std::size_t Object::LiveCount() { return Objects().live; }

}  // namespace engine
