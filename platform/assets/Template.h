// Object templates: JSON trees of objects, each with "name", "active",
// "components" (a registered type name, its serialised fields and, for a
// disabled behaviour, "enabled": false) and "children". The start-up scene
// is a file {"objects": [template, ...]}. Optional "position", "rotation"
// and "scale" give an object's local pose (TemplatePose.h).
//
//   {"name": "Version", "active": true,
//    "components": [{"type": "Text", "fields": {"text": "V0"}}],
//    "children": []}
//
// Field values: true/false, numbers, texts, lists (vectors, colours and
// array fields: [0, 1]), records (nested structs: {"x": 1}), null (none)
// and references {"ref": "Panel/Ok"}: a path of child names from the
// template's root ("" is the root itself, "#2" the third child where names
// repeat), or from the top of the scene when it begins with "/".
//
// An instance is built whole, then its fields are set and its references
// resolved, before any hook runs, so that components find each other when
// they are created; then its TemplateBuilt, Created and Enabled hooks run in
// tree order. A reference whose path names no object is logged as an error
// naming the field and the path, and the field stays empty. A template that
// does not have this form gives a FormatError naming the place; nothing of
// it is left in the scene.
#pragma once

#include <string>

#include "platform/json/Json.h"

namespace engine {

class SceneObject;

// Builds `tmpl` under `parent` (nullptr: the top of the scene).
SceneObject& Spawn(const json::NodePtr& tmpl, SceneObject* parent = nullptr);

// Writes `root` and everything below it as a template. References to objects
// inside it are saved as paths from `root`, others as paths from the top of
// the scene. FormatError for a component whose type is not registered.
json::NodePtr WriteTemplate(const SceneObject& root);

// A copy of `original` and everything below it under `parent`, built just as
// a spawn of WriteTemplate(original) would be (the same objects, fields,
// hooks and messages) without writing the template's text: fields are copied
// as the template would carry them. References inside the original point
// into the copy.
SceneObject& Clone(const SceneObject& original, SceneObject* parent = nullptr);

// Loads every top-level object of a scene file into the running scene.
void LoadSceneFile(const std::string& path);
// The same from the scene's JSON text.
void LoadSceneText(std::string_view text, const std::string& where = "scene");

}  // namespace engine
