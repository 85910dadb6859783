// Materials: properties by name, and the run's shared material assets.
#include "platform/render/Material.h"

#include "platform/engine/Engine.h"

namespace engine {
namespace {

// The run's shared materials, one per asset name.
class SharedMaterials : public EngineService {
 public:
  explicit SharedMaterials(Engine&) {}
  // Holds a reference to each material, so one stays here with its edits even when no renderer
  // uses it.
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byName;
};

}  // namespace

std::shared_ptr<Material> Material::Shared(const MaterialName& name) {
  // The asset table is asked before the cache, so an unknown name gives nullptr each time and
  // never gets an entry in the map.
  const AssetEntry* entry = name.Entry();
  if (!entry) return nullptr;
  auto& byName = Engine::Current().Service<SharedMaterials>().byName;
  auto it = byName.find(name.name);
  if (it != byName.end()) return it->second;
  auto material = std::make_shared<Material>(name.name);
  // Runs only when the material is made: a later call returns the cached one as it is, with
  // whatever texture, scale or colours were set on it since.
  if (!entry->texture.empty()) material->SetTexture(kMainTexture, TextureName{entry->texture});
  byName.emplace(name.name, material);
  return material;
}

const TextureProperty* Material::FindTexture(std::string_view property) const {
  // The map's transparent std::less<> lets a string_view be looked up without building a
  // std::string.
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : &it->second;
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
  // operator[] adds a missing property with its defaults, so setting only a scale leaves the
  // offset at (0, 0) and the texture unset.
  textures_[std::string(property)].scale = scale;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
  textures_[std::string(property)].offset = offset;
}

Vector2 Material::TextureScale(std::string_view property) const {
  const TextureProperty* p = FindTexture(property);
  return p ? p->scale : Vector2{1, 1};
}

Vector2 Material::TextureOffset(std::string_view property) const {
  const TextureProperty* p = FindTexture(property);
  return p ? p->offset : Vector2{0, 0};
}

void Material::SetTexture(std::string_view property, TextureName texture) {
  textures_[std::string(property)].texture = std::move(texture);
}

bool Material::HasTexture(std::string_view property) const {
  const TextureProperty* p = FindTexture(property);
  // Finding the property is not enough: a scale or an offset alone also creates one, so the
  // texture name is tested too.
  return p && p->texture;
}

void Material::SetColor(std::string_view property, Color value) { colors_[std::string(property)] = value; }

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color{} : it->second;
}

bool Material::HasColor(std::string_view property) const { return colors_.contains(property); }

}  // namespace engine
