// Object: the base of everything the scene owns (scene objects, components).
// Each object has an id of slot and generation in a process-wide table, so a
// weak handle (Ref.h) can tell a live object from one that was destroyed,
// even after its slot is reused. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// 0 means "no object"; otherwise slot + 1 in the low 32 bits, generation above.
using ObjectId = std::uint64_t;

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }

  // The live object with this id, or nullptr once it was destroyed.
  static Object* Lookup(ObjectId id) { return LookupIn(Slots(), id); }

  // The table itself, for loops that look up many ids: the vector stays
  // the same one for the whole process (its contents move as it grows).
  struct TableSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  static const std::vector<TableSlot>& Slots();
  static Object* LookupIn(const std::vector<TableSlot>& slots, ObjectId id) {
    const std::uint64_t slot = (id & 0xffffffffu) - 1u;  // id 0 wraps past every slot
    if (slot >= slots.size()) return nullptr;
    const TableSlot& s = slots[slot];
    return s.generation == static_cast<std::uint32_t>(id >> 32) ? s.object : nullptr;
  }
  // Number of live objects (for leak checks in tests).
  static std::size_t LiveCount();

 private:
  ObjectId id_;
};

}  // namespace engine
