// Material: how a renderer shows its textures and colours — named texture
// properties with a scale and an offset in texture space, named colours,
// and a main colour. A shared material is the material asset itself (one
// per asset name and engine run); a renderer's own copy is private to it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Values.h"

namespace engine {

struct TextureProperty {
  TextureName texture;
  Vector2 scale{1, 1};
  Vector2 offset{0, 0};
};

class Material {
 public:
  // The name of the texture property a material's main texture sits in.
  static constexpr std::string_view kMainTexture = "_MainTex";

  explicit Material(std::string name = {}) : name_(std::move(name)) {}

  // The shared material of the asset named `name`, made from the asset
  // table's entry (its texture as "_MainTex") on first use in this run;
  // nullptr for none or a name the table does not hold.
  static std::shared_ptr<Material> Shared(const MaterialName& name);

  const std::string& Name() const { return name_; }

  // A texture property's scale and offset; a property not set yet reads as
  // scale (1, 1), offset (0, 0), and setting one adds it.
  void SetTextureScale(std::string_view property, Vector2 scale);
  void SetTextureOffset(std::string_view property, Vector2 offset);
  Vector2 TextureScale(std::string_view property) const;
  Vector2 TextureOffset(std::string_view property) const;
  void SetTexture(std::string_view property, TextureName texture);
  bool HasTexture(std::string_view property) const;

  // Named colours (a colour not set reads as opaque white).
  void SetColor(std::string_view property, Color color);
  Color GetColor(std::string_view property) const;
  bool HasColor(std::string_view property) const;

  Color color;  // the main colour

 private:
  const TextureProperty* FindTexture(std::string_view property) const;
  std::string name_;
  std::map<std::string, TextureProperty, std::less<>> textures_;
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine
