// Object templates: JSON trees of objects, each with "name", "active",
// "components" (a registered type name and its serialised fields) and
// "children". The start-up scene is a file {"objects": [template, ...]}.
//
//   {"name": "Version", "active": true,
//    "components": [{"type": "Text", "fields": {"text": "V0"}}],
//    "children": []}
//
// An instance is built whole before any hook runs, so that components find
// each other when they are created; then its Created and Enabled hooks run
// in tree order. A template that does not have this form gives a FormatError
// naming the place; nothing of it is left in the scene.
#pragma once

#include <string>

#include "platform/json/Json.h"

namespace engine {

class SceneObject;

// Builds `tmpl` under `parent` (nullptr: the top of the scene).
SceneObject& Spawn(const json::NodePtr& tmpl, SceneObject* parent = nullptr);

// Loads every top-level object of a scene file into the running scene.
void LoadSceneFile(const std::string& path);
// The same from the scene's JSON text.
void LoadSceneText(std::string_view text, const std::string& where = "scene");

}  // namespace engine
