// Scene: the top-level objects of the running scene, in order. The engine
// owns exactly one; SceneObject::Create without a parent adds to it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/ObjectList.h"

namespace engine {

class SceneObject;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  std::size_t RootCount() const { return roots_.Size(); }
  SceneObject& GetRoot(std::size_t index) const { return roots_.At(index); }
  // The first top object named exactly `name`, inactive included, not one
  // being destroyed; nullptr when none.
  SceneObject* RootNamed(std::string_view name) const { return roots_.Named(name); }
  // Active objects only (see SceneObject::Find).
  SceneObject* Find(std::string_view nameOrPath) const;
  // Visits every object, depth first, top objects in order (inactive too).
  void ForEach(const std::function<void(SceneObject&)>& visit) const;
  // Destroys every object now (Disabled and Destroyed hooks run).
  void Clear();

 private:
  friend class Transform;
  friend class SceneObject;
  friend class Engine;
  mutable ObjectList roots_;  // a read closes the holes destroyed objects left
};

}  // namespace engine
