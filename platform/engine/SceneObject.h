// SceneObject: a named object of the scene with an active flag, a Transform
// (parent and ordered children, which it owns) and an ordered list of
// components. Objects are made with SceneObject::Create and destroyed with
// SceneObject::Destroy, which takes effect at the end of the frame.
//
// Look-ups: SceneObject::Find searches ACTIVE objects only (by name, or by an
// "a/b" path of names); Transform::Find searches direct children (or a path
// of children) and also finds INACTIVE ones. Both return nullptr quietly;
// a caller that needs the object logs the path and Describe() of the start.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectList.h"
#include "platform/engine/Ref.h"

namespace engine {

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Owner() const { return *owner_; }
  // The parent's transform, or nullptr at the top of the scene.
  Transform* Parent() const;
  // The parent object, or nullptr at the top of the scene.
  SceneObject* ParentObject() const { return parent_; }
  // Moves this object under `parent` (nullptr: the top of the scene), last
  // among its new siblings. Refused (StateError) for a parent inside itself.
  void MoveUnder(Transform* parent);
  std::size_t CountChildren() const { return children_.Size(); }
  Transform& Child(std::size_t index) const;
  // The first direct child named exactly `name`, inactive included, not one
  // being destroyed; nullptr when none.
  SceneObject* ChildNamed(std::string_view name) const { return children_.Named(name); }
  // A direct child by name, or a path "a/b" of children; inactive included.
  SceneObject* Find(std::string_view path) const;
  // Index among the parent's children (or the scene's top objects).
  std::size_t IndexInParent() const;
  // Moves every child to the top of the scene at once, in order.
  void DetachChildren();

  // Pose (TransformPose.cpp). The local values are relative to the parent;
  // the world values compose the parents' (scale, then rotation, then
  // position). Moving under another parent keeps the local values.
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position) { localPosition_ = position; }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation) { localRotation_ = rotation; }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) { localScale_ = scale; }
  Vector3 Position() const;
  // Places the object at a world position (a zero parent scale axis keeps 0).
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  // The product of the scales down to this object.
  Vector3 WorldScale() const;
  // A point of this object's local space in world space.
  Vector3 TransformPoint(Vector3 local) const;
  // The world directions of the local axes z, y and x.
  Vector3 Forward() const;
  Vector3 Up() const;
  Vector3 Right() const;

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;
  friend class ObjectList;
  // The list that holds `parent`'s children (the scene's top objects for nullptr).
  static ObjectList& Siblings(SceneObject* parent);
  SceneObject* owner_;
  SceneObject* parent_ = nullptr;
  std::size_t index_ = 0;            // in the parent's list, holes counted (ObjectList)
  mutable ObjectList children_;      // a read closes the holes destroyed children left
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
};

class SceneObject : public Object {
 public:
  ~SceneObject() override;

  // Makes an active object, at the top of the scene or under `parent`.
  static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
  // The first active object with this name, or by an "a/b" path of names
  // (a leading "/" anchors the path at the top of the scene). Active only.
  static SceneObject* Find(std::string_view nameOrPath);
  // Destroys the object and everything under it at the end of the frame
  // (or after `delaySeconds` of game time).
  static void Destroy(SceneObject& object, float delaySeconds = 0);
  // Destroys at once an object that no frame has seen yet (a template that
  // failed half-way); everything else goes through Destroy.
  static void DestroyNow(SceneObject& object);
  // The object's path in the scene ("/MainCanvas/Version"), for messages.
  static std::string Describe(const SceneObject* object);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool IsSelfActive() const { return activeSelf_; }
  bool IsActiveInTree() const {
    assert(activeInTree_ == WalkActivity() && "an object's cached activity is out of step: this is a bug");
    return activeInTree_;
  }
  void Activate(bool active);
  bool IsDestroyed() const { return destroyPending_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  // Adds a component of type T, constructed from `args`.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  // Adds a component made by the registry from its type name; nullptr (and a
  // logged error) when no such type is registered.
  Component* Add(std::string_view typeName);
  // Adds a component made elsewhere (a template, a loaded module).
  Component& AttachComponent(std::unique_ptr<Component> component);

  template <class T>
  T* Get() const {
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAll() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
  }
  // The first T on this object or below it, in depth-first order.
  template <class T>
  T* GetBelow(bool includeInactive = false) const {
    if (!includeInactive && !IsActiveInTree()) return nullptr;
    if (T* t = Get<T>()) return t;
    for (std::size_t i = 0; i < transform_.CountChildren(); ++i) {
      if (T* t = transform_.Child(i).Owner().GetBelow<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  // Every T on this object and below it, in depth-first order; inactive
  // objects (and what is below them) only when `includeInactive`.
  template <class T>
  std::vector<T*> GetAllBelow(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectBelow(found, includeInactive);
    return found;
  }
  std::size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(std::size_t index) const { return *components_[index]; }

  // Calls the method named `method` on every component of this object that
  // has one, in component order; with no receiver, logs an error.
  void SendMessage(std::string_view method);
  void SendMessage(std::string_view method, const std::string& text);

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend class ObjectList;
  explicit SceneObject(std::string name);
  void Attach(std::unique_ptr<Component> component);
  void Deliver(std::string_view method, const std::string& text);
  // Runs pending Created / Enabled hooks over this subtree (it became active).
  void Wake();
  // Runs Disabled over this subtree and stops its routines (it became inactive).
  void Sleep();
  void RemoveDestroyedComponents();
  // Brings the cached activity of this object and, where it changed, of
  // everything below it in line with the flags and the parents.
  void RefreshActivity();
  // Sets the cached activity of this object and of its components.
  void SetActivity(bool active);
  // Activity found the long way, by the flags of this object and its parents.
  bool WalkActivity() const;
  template <class T>
  void CollectBelow(std::vector<T*>& found, bool includeInactive) const {
    if (destroyPending_ || (!includeInactive && !IsActiveInTree())) return;
    for (T* t : GetAll<T>()) found.push_back(t);
    for (const auto& child : transform_.children_.Items()) child->CollectBelow(found, includeInactive);
  }

  std::string name_;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  // Active, not destroyed, and so are all its parents: kept in step by every
  // change of those (Create, Activate, MoveUnder, destruction).
  bool activeInTree_ = true;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
