// DataComponent: a per-object store for other code — one untyped slot and a
// table from text keys to values, created on first use. The launcher keeps
// the channel code here ("CHANNELID"); camera fitting keeps each camera's
// design field of view ("Fov", a float). Keys compare as exact text.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
}

namespace GamePlugin {

class DataComponent : public engine::Component {
 public:
  DataComponent() = default;
  explicit DataComponent(std::any obj);

  const std::any& GetObject() const { return m_Object; }
  void SetObject(std::any obj) { m_Object = std::move(obj); }
  // Adds `key`, replacing an existing entry; an empty value (none) is allowed.
  void AddObject(const std::string& key, std::any obj);
  // The value under `key`; empty when the table or the key does not exist.
  std::any GetObject(const std::string& key) const;
  bool HasTable() const { return m_ObjMap != nullptr; }

  // The object's store, added first when it has none (one store per object).
  static DataComponent& OnObject(engine::SceneObject& object);

 private:
  std::any m_Object;
  std::unique_ptr<std::unordered_map<std::string, std::any>> m_ObjMap;  // absent until AddObject
};

}  // namespace GamePlugin
