// An object's pose in a template: optional "position" [x, y, z], "rotation"
// [x, y, z, w] (a quaternion) and "scale" [x, y, z], all local. Absent
// keys keep the defaults (origin, identity, one); the writer leaves out
// default values, so a template without a pose reads back without one.
#pragma once

#include <string>

#include "platform/json/Json.h"

namespace engine {

class SceneObject;

struct TemplatePlace;

// Sets the pose that `tmpl` gives; FormatError naming `where` for a malformed one.
void ReadPose(SceneObject& object, const json::Node& tmpl, const TemplatePlace& where);
// Adds the object's non-default pose to `node`.
void WritePose(const SceneObject& object, json::Node& node);

}  // namespace engine
