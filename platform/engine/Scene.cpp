// The scene's top-level objects and the active-only look-up.
#include "platform/engine/Scene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// Follows `rest` ("b/c") through active direct children of `from`.
SceneObject* FollowActive(SceneObject& from, std::string_view rest) {
  SceneObject* at = &from;
  while (at && !rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    // "b/c" yields the name "b" and leaves "c"; without a slash the rest becomes empty, which ends
    // the loop after this step.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    SceneObject* next = nullptr;
    Transform& t = at->GetTransform();
    for (std::size_t i = 0; i < t.CountChildren() && !next; ++i) {
      SceneObject& child = t.Child(i).Owner();
      if (child.Name() == name && child.IsActiveInTree()) next = &child;
    }
    // The first active match is final: later siblings of the same name are not tried, and no match
    // ends the walk with nullptr.
    at = next;
  }
  return at;
}

// Searches depth first, the object before its children. An inactive object rules out its whole
// subtree, and a match on `first` whose `rest` cannot be followed does not stop the search.
SceneObject* FindBelow(SceneObject& object, std::string_view first, std::string_view rest) {
  if (!object.IsActiveInTree()) return nullptr;
  if (object.Name() == first) {
    if (SceneObject* found = FollowActive(object, rest)) return found;
  }
  Transform& t = object.GetTransform();
  for (std::size_t i = 0; i < t.CountChildren(); ++i) {
    if (SceneObject* found = FindBelow(t.Child(i).Owner(), first, rest)) return found;
  }
  return nullptr;
}

// The object must survive its own visit, since its children are read afterwards. The count is read
// again at each step, so children appended by the visit are reached too.
void Visit(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  visit(object);
  Transform& t = object.GetTransform();
  for (std::size_t i = 0; i < t.CountChildren(); ++i) Visit(t.Child(i).Owner(), visit);
}

}  // namespace

Scene::Scene() = default;
Scene::~Scene() = default;

SceneObject* Scene::Find(std::string_view nameOrPath) const {
  const bool anchored = nameOrPath.starts_with('/');
  // "/a/b" looks for "a" among the top objects, "a/b" at any depth; "/" alone leaves nothing to
  // find.
  if (anchored) nameOrPath.remove_prefix(1);
  if (nameOrPath.empty()) return nullptr;
  const auto slash = nameOrPath.find('/');
  const std::string_view first = nameOrPath.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
  for (std::size_t i = 0; i < RootCount(); ++i) {
    SceneObject& root = GetRoot(i);
    if (anchored) {
      if (root.Name() == first && root.IsActiveInTree()) {
        if (SceneObject* found = FollowActive(root, rest)) return found;
      }
    } else if (SceneObject* found = FindBelow(root, first, rest)) {
      return found;
    }
  }
  return nullptr;
}

void Scene::ForEach(const std::function<void(SceneObject&)>& visit) const {
  for (std::size_t i = 0; i < RootCount(); ++i) Visit(GetRoot(i), visit);
}

void Scene::Clear() {
  for (std::size_t i = 0; i < RootCount(); ++i) SceneObject::Destroy(GetRoot(i));
  // Destroyed hooks may make objects of their own: destroy those too.
  for (int round = 0; round < 8 && RootCount() != 0; ++round) {
    Engine::Current().RunDestroyNow();
    for (std::size_t i = 0; i < RootCount(); ++i) SceneObject::Destroy(GetRoot(i));
  }
  roots_.Clear();
}

}  // namespace engine
