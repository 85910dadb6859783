// Reference paths: names where they are unique among the siblings, the
// child's index otherwise, so that a written path reads back as the same object.
#include "platform/assets/TemplatePath.h"

#include <charconv>

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// A lone "#" is looked up as a name, since an index needs at least one character after it. With
// three children "#2" gives the third, "#3" nullptr, and "#2x" nullptr too, because the number
// must reach the end of the segment.
SceneObject* ChildBySegment(const Transform& at, std::string_view segment) {
  if (segment.size() > 1 && segment[0] == '#') {
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(segment.data() + 1, segment.data() + segment.size(), index);
    if (ec != std::errc() || end != segment.data() + segment.size() || index >= at.CountChildren()) return nullptr;
    SceneObject& child = at.Child(index).Owner();
    return child.IsDestroyed() ? nullptr : &child;
  }
  return at.ChildNamed(segment);
}

// The count includes the object itself, so a unique name gives 1 and only 2 or more is a repeat.
// An object without a parent never counts as repeated.
bool NameRepeats(const SceneObject& object) {
  const Transform* parent = object.GetTransform().Parent();
  if (!parent) return false;
  int seen = 0;
  for (std::size_t i = 0; i < parent->CountChildren(); ++i) {
    if (parent->Child(i).Owner().Name() == object.Name()) ++seen;
  }
  return seen > 1;
}

// The top object named by the first part of `path`, inactive ones included; `path` keeps the rest.
SceneObject* TopObject(std::string_view& path) {
  // With no current engine a path from the top resolves to nothing instead of failing.
  Engine* engine = Engine::CurrentOrNull();
  const auto slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  return engine ? engine->GetScene().RootNamed(name) : nullptr;
}

}  // namespace

SceneObject* ResolveTemplatePath(const SceneObject& root, std::string_view path) {
  const SceneObject* at = &root;
  if (path.starts_with('/')) {
    path.remove_prefix(1);
    at = TopObject(path);
  }
  // For "Panel/Ok" the first pass moves to Panel and leaves "Ok", the second moves to Ok and
  // leaves an empty path. An empty path from the start returns `root` itself, and a segment that
  // finds nothing ends the walk with nullptr.
  while (at && !path.empty()) {
    const auto slash = path.find('/');
    at = ChildBySegment(at->GetTransform(), path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at);
}

// Walks up from `target`, putting each segment in front: "Ok", then "Panel/Ok", until `root` is
// met. When false is returned, `path` still holds the segments gathered on the way and must not be
// used.
bool TemplatePathOf(const SceneObject& root, const SceneObject& target, std::string& path) {
  path.clear();
  for (const SceneObject* o = &target; o; o = o->GetTransform().ParentObject()) {
    if (o == &root) return true;
    // An empty name, one containing "/" or one starting with "#" would be misread when the path is
    // split again, so these are written by index as well.
    const std::string segment =
        NameRepeats(*o) || o->Name().empty() || o->Name().find('/') != std::string::npos || o->Name().starts_with('#')
            ? "#" + std::to_string(o->GetTransform().IndexInParent())
            : o->Name();
    path = path.empty() ? segment : segment + "/" + path;
  }
  return false;
}

bool SavedReferencePath(const SceneObject& root, ObjectId target, std::string& path) {
  // The cast gives null both for an id that finds nothing and for one that belongs to something
  // other than a SceneObject; either is saved as none.
  auto* object = dynamic_cast<SceneObject*>(Object::Lookup(target));
  if (!object || object->IsDestroyed()) return false;
  if (!TemplatePathOf(root, *object, path)) path = SceneObject::Describe(object);
  return true;
}

}  // namespace engine
