/*
 * Keeps arbitrary values by string key on a scene object; the first AddObject makes the map, so
 * lookups allow for its absence.
 */
#include "launcher/DataComponent.h"

#include "platform/engine/SceneObject.h"

namespace GamePlugin {

DataComponent::DataComponent(std::any obj) : m_Object(std::move(obj)) {}

void DataComponent::AddObject(const std::string& key, std::any obj) {
  if (!m_ObjMap) m_ObjMap = std::make_unique<std::unordered_map<std::string, std::any>>();
  // emplace leaves an existing key alone, so without the erase a second value would be dropped.
  m_ObjMap->erase(key);
  m_ObjMap->emplace(key, std::move(obj));
}

std::any DataComponent::GetObject(const std::string& key) const {
  if (!m_ObjMap) return {};
  auto it = m_ObjMap->find(key);
  return it == m_ObjMap->end() ? std::any() : it->second;
}

DataComponent& DataComponent::OnObject(engine::SceneObject& object) {
  if (auto* store = object.Get<DataComponent>()) return *store;
  return object.Add<DataComponent>();
}

}  // namespace GamePlugin
