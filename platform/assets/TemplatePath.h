// Reference paths of templates: child names from a root ("" is the root,
// "#2" the third child where a name repeats), or from the top of the scene
// when the path begins with "/"; inactive objects are found too.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Object.h"

namespace engine {

class SceneObject;

// The object that `path` names from `root`, or nullptr (destroyed objects are not found).
SceneObject* ResolveTemplatePath(const SceneObject& root, std::string_view path);
// Sets `path` to the path of `target` from `root`; false when `target` is not `root` or below it.
bool TemplatePathOf(const SceneObject& root, const SceneObject& target, std::string& path);
// The path a template written from `root` saves for a reference to the
// object `target`: from `root` when it is inside, else from the top of the
// scene; false (saved as none) when there is no such object any more.
bool SavedReferencePath(const SceneObject& root, ObjectId target, std::string& path);

}  // namespace engine
