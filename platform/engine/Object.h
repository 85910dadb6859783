// Object: the base of everything the scene owns (scene objects, components).
// Each object has an id of slot and generation in a process-wide table, so a
// weak handle (Ref.h) can tell a live object from one that was destroyed,
// even after its slot is reused. Main thread only.
#pragma once

#include <cstdint>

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
  static Object* Lookup(ObjectId id);
  // Number of live objects (for leak checks in tests).
  static std::size_t LiveCount();

 private:
  ObjectId id_;
};

}  // namespace engine
