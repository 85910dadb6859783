// ObjectList: the objects under one parent (or at the top of the scene), in
// order, owned. Each object keeps its index in the list, so that one that is
// destroyed leaves in constant time: its entry becomes a hole. Every read
// closes the holes first (keeping the order), so a reader never sees one; a
// list that is only added to closes them once they are half of it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

class ObjectList {
 public:
  ObjectList();
  ~ObjectList();
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  // The objects in order, without holes.
  const std::vector<std::unique_ptr<SceneObject>>& Items() {
    if (holes_ != 0) Close();
    return items_;
  }
  std::size_t Size() const { return items_.size() - holes_; }
  SceneObject& At(std::size_t index);
  // The first object named exactly `name` that is not being destroyed, or nullptr.
  SceneObject* Named(std::string_view name);
  // Adds `object` last.
  void Add(std::unique_ptr<SceneObject> object);
  // Takes `object` out, closing up behind it (it moves elsewhere).
  std::unique_ptr<SceneObject> Take(SceneObject& object);
  // Destroys `object` (and what it owns), leaving a hole.
  void Drop(SceneObject& object);
  // Destroys every object.
  void Clear();

 private:
  void Close();
  std::vector<std::unique_ptr<SceneObject>> items_;
  std::size_t holes_ = 0;
};

}  // namespace engine
