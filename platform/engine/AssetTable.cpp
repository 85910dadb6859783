// The asset table: a few hundred entries at most, looked up at load time.
#include "platform/engine/AssetTable.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<AssetEntry>& Entries() {
  static std::vector<AssetEntry> entries;
  return entries;
}

}  // namespace

std::string_view ToString(AssetType type) {
  switch (type) {
    case AssetType::Sprite: return "sprite";
    case AssetType::Texture: return "texture";
    case AssetType::Material: return "material";
  }
  return "asset";
}

void AssetTable::Add(AssetEntry entry) {
  auto& entries = Entries();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const AssetEntry& e) {
    return e.type == entry.type && e.name == entry.name;
  });
  if (it != entries.end()) {
    *it = std::move(entry);
  } else {
    entries.push_back(std::move(entry));
  }
}

void AssetTable::Clear() { Entries().clear(); }

const AssetEntry* AssetTable::Find(AssetType type, std::string_view name) {
  for (const AssetEntry& e : Entries()) {
    if (e.type == type && e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace engine
