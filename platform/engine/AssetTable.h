// AssetTable: the app package's named assets that scene fields refer to by
// name: sprites (each on a texture), textures with their pixel size, and
// materials. The player fills it from the package before the scene loads;
// tests add entries. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AssetType { Sprite, Texture, Material };

// "sprite", "texture" or "material".
std::string_view ToString(AssetType type);

struct AssetEntry {
  std::string name;
  AssetType type = AssetType::Sprite;
  int width = 0;        // a texture's pixel size
  int height = 0;
  std::string texture;  // a sprite's or a material's texture, when it has one
};

class AssetTable {
 public:
  // Adds an entry (a present type and name: replaced).
  static void Add(AssetEntry entry);
  static void Clear();
  // The entry of this type and name, or nullptr.
  static const AssetEntry* Find(AssetType type, std::string_view name);
};

// A field naming an asset of type K; an empty name names none.
template <AssetType K>
struct AssetName {
  std::string name;

  // The table's entry, or nullptr for none (or a name the table lost).
  const AssetEntry* Entry() const { return name.empty() ? nullptr : AssetTable::Find(K, name); }
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const AssetName&, const AssetName&) = default;
};

using SpriteName = AssetName<AssetType::Sprite>;
using TextureName = AssetName<AssetType::Texture>;
using MaterialName = AssetName<AssetType::Material>;

}  // namespace engine
