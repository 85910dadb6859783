// The app package's asset table: the entry "assets/assets.json" of the
// package, {"textures": [{"name": "ui", "width": 256, "height": 128}],
// "sprites": [{"name": "btn_ok", "texture": "ui"}], "materials": [{"name":
// "glow", "texture": "ui"}]}, read into engine::AssetTable before the scene
// loads. A package without the entry has an empty table; a damaged table is
// a FormatError naming the package.
#pragma once

#include <string>

#include "platform/json/Json.h"

namespace engine {

// Adds the table's entries; FormatError naming `where` for one of the wrong form.
void AddAssetTable(const json::Node& table, const std::string& where);
// Reads the table of the package file `package` (none: nothing is added).
void LoadPackageAssetTable(const std::string& package);

}  // namespace engine
