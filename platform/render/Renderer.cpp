/*
 * Material names become slots on first use, and the accessors all go through that step. A slot
 * copies its shared material only when its own is requested.
 */
#include "platform/render/Renderer.h"

namespace engine {

std::vector<Renderer::Slot>& Renderer::Slots() {
  if (!resolved_) {
    resolved_ = true;
    slots_.clear();
    // A name without a material still takes a slot, holding nullptr, so slot indexes match the
    // positions in `materials`.
    for (const MaterialName& name : materials) slots_.push_back({Material::Shared(name), nullptr});
  }
  return slots_;
}

std::size_t Renderer::MaterialCount() { return Slots().size(); }

Material* Renderer::SharedMaterial(std::size_t index) {
  auto& slots = Slots();
  return index < slots.size() ? slots[index].shared.get() : nullptr;
}

Material* Renderer::OwnMaterial(std::size_t index) {
  auto& slots = Slots();
  if (index >= slots.size() || !slots[index].shared) return nullptr;
  Slot& slot = slots[index];
  if (!slot.own) slot.own = std::make_unique<Material>(*slot.shared);
  return slot.own.get();
}

Material* Renderer::ShownMaterial(std::size_t index) {
  auto& slots = Slots();
  if (index >= slots.size()) return nullptr;
  return slots[index].own ? slots[index].own.get() : slots[index].shared.get();
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> shared) {
  // Marks the slots as resolved, or the next access would rebuild them from `materials` and lose
  // this list.
  resolved_ = true;
  slots_.clear();
  for (auto& material : shared) slots_.push_back({std::move(material), nullptr});
}

}  // namespace engine
