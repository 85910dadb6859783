// Renderer: shows its object with a list of materials. Each slot holds a
// shared material (the asset, shown by every renderer that uses it) until
// the renderer's own copy is first taken; from then on that slot shows the
// copy, which changes this renderer alone.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace engine {

class Renderer : public Behaviour {
 public:
  // The scene's materials by asset name (read when the slots are first used).
  std::vector<MaterialName> materials;

  std::size_t MaterialCount();
  // The slot's shared material, or nullptr (no such slot, or none set).
  Material* SharedMaterial(std::size_t index = 0);
  // The slot's own copy, made from the shared material when first taken;
  // nullptr when the slot has no material.
  Material* OwnMaterial(std::size_t index = 0);
  // What the slot shows: the own copy once taken, else the shared material.
  Material* ShownMaterial(std::size_t index = 0);
  // Replaces the slots' shared materials (own copies are dropped).
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> shared);

 private:
  struct Slot {
    std::shared_ptr<Material> shared;
    std::unique_ptr<Material> own;
  };
  std::vector<Slot>& Slots();
  std::vector<Slot> slots_;
  bool resolved_ = false;
};

}  // namespace engine
