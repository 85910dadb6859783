// Scene objects: the tree, activation and the component lifecycle, and
// named messages.
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Hooks.h"
#include "platform/engine/Log.h"

namespace engine {

// ---- ObjectList -------------------------------------------------------------

ObjectList::ObjectList() = default;

// Defined here, where SceneObject is a complete type, because unique_ptr needs that to delete it.
ObjectList::~ObjectList() = default;

// The index counts objects without holes, and one past the end throws std::out_of_range.
SceneObject& ObjectList::At(std::size_t index) { return *Items().at(index); }

SceneObject* ObjectList::Named(std::string_view name) {
  for (const auto& object : Items()) {
    if (object->name_ == name && !object->destroyPending_) return object.get();
  }
  return nullptr;
}

void ObjectList::Add(std::unique_ptr<SceneObject> object) {
  // With 10 entries, 5 holes are left alone and 6 are closed. Waiting this long spreads the cost
  // of closing over many additions.
  if (holes_ * 2 > items_.size()) Close();
  // The stored index is a position in items_, holes included; Close renumbers it when entries
  // move.
  object->transform_.index_ = items_.size();
  items_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> ObjectList::Take(SceneObject& object) {
  // Closing renumbers the entries, so the object's index may be read only after this.
  if (holes_ != 0) Close();
  const std::size_t index = object.transform_.index_;
  assert(index < items_.size() && items_[index].get() == &object && "an object is missing from its parent's children: this is a bug");
  std::unique_ptr<SceneObject> taken = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // Everything behind the gap moved down by one, and Drop and Take rely on the stored index
  // matching the position.
  for (std::size_t i = index; i < items_.size(); ++i) items_[i]->transform_.index_ = i;
  return taken;
}

void ObjectList::Drop(SceneObject& object) {
  const std::size_t index = object.transform_.index_;
  assert(index < items_.size() && items_[index].get() == &object && "an object is missing from its parent's children: this is a bug");
  ++holes_;  // first: what the object's destruction reads finds the list whole
  // reset() empties the entry before deleting the object, so code run by the destructor finds a
  // null entry that holes_ already counts, and may even close the list.
  items_[index].reset();
}

void ObjectList::Clear() {
  items_.clear();
  holes_ = 0;
}

// Moves the remaining objects to the front in one pass, in order. For A, hole, B: A stays at 0, B
// gets index 1 and moves there, and the resize cuts the list to 2.
void ObjectList::Close() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    items_[i]->transform_.index_ = kept;
    if (i != kept) items_[kept] = std::move(items_[i]);
    ++kept;
  }
  items_.resize(kept);
  holes_ = 0;
}

// ---- Transform --------------------------------------------------------------

ObjectList& Transform::Siblings(SceneObject* parent) {
  // No parent means the scene's top-level list, so creating and moving objects need no separate
  // case for it.
  return parent ? parent->GetTransform().children_ : Engine::Current().GetScene().roots_;
}

Transform::~Transform() = default;

Transform* Transform::Parent() const { return parent_ ? &parent_->GetTransform() : nullptr; }

Transform& Transform::Child(std::size_t index) const { return children_.At(index).transform_; }

std::size_t Transform::IndexInParent() const {
  Transform::Siblings(parent_).Items();  // closes the holes before it, renumbering
  return index_;
}

SceneObject* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const SceneObject* next = at->ChildNamed(name);
    if (!next) return nullptr;
    at = &next->transform_;
  }
  // An empty path never leaves this transform and gives nullptr, not the owner itself.
  return at == this ? nullptr : at->owner_;
}

void Transform::MoveUnder(Transform* parent) {
  SceneObject* newParent = parent ? parent->owner_ : nullptr;
  if (newParent == parent_) return;
  // Starts at the new parent itself, so moving an object under itself is caught as well as moving
  // it under a descendant. The check comes before any change, so the throw leaves the tree as it
  // was.
  for (SceneObject* p = newParent; p; p = p->transform_.parent_) {
    if (p == owner_) throw StateError(ErrorText("ENGINE", SceneObject::Describe(owner_), "cannot move under itself"));
  }
  const bool wasActive = owner_->IsActiveInTree();
  // `self` owns the object between the two lists. Take must run while parent_ still names the old
  // parent, Add after it names the new one.
  std::unique_ptr<SceneObject> self = Transform::Siblings(parent_).Take(*owner_);
  parent_ = newParent;
  Transform::Siblings(parent_).Add(std::move(self));
  // The flags of the whole subtree are settled before any hook runs, so hooks see the new state. A
  // move between two active parents runs neither Wake nor Sleep.
  owner_->RefreshActivity();
  const bool isActive = owner_->IsActiveInTree();
  if (isActive && !wasActive) owner_->Wake();
  if (!isActive && wasActive) owner_->Sleep();
}

void Transform::DetachChildren() {
  while (children_.Size() != 0) children_.At(0).transform_.MoveUnder(nullptr);
}

// ---- SceneObject ------------------------------------------------------------

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
  SceneObject& ref = *object;
  ref.transform_.parent_ = parent;
  // Set before the object joins the list. A new object has no components yet, so there are no
  // hooks to run.
  ref.activeInTree_ = !parent || parent->activeInTree_;
  Transform::Siblings(parent).Add(std::move(object));
  return ref;
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetScene().Find(nameOrPath) : nullptr;
}

void SceneObject::Destroy(SceneObject& object, float delaySeconds) {
  Engine::Current().DestroyLater(object, delaySeconds);
}

std::string SceneObject::Describe(const SceneObject* object) {
  if (!object) return "<none>";
  std::string path;
  // Builds the path from the object upwards: "/c", then "/b/c", then "/a/b/c".
  for (const SceneObject* o = object; o; o = o->transform_.parent_) path = "/" + o->name_ + path;
  return path;
}

// Works out the answer from the ancestors' own flags, without using the cached activeInTree_.
bool SceneObject::WalkActivity() const {
  for (const SceneObject* o = this; o; o = o->transform_.parent_) {
    if (!o->activeSelf_ || o->destroyPending_) return false;
  }
  return true;
}

void SceneObject::RefreshActivity() {
  const SceneObject* parent = transform_.parent_;
  const bool active = activeSelf_ && !destroyPending_ && (!parent || parent->activeInTree_);
  if (active == activeInTree_) return;  // nothing below changes either
  // Must come before the loop, because each child reads this object's activeInTree_.
  SetActivity(active);
  for (const auto& child : transform_.children_.Items()) child->RefreshActivity();
}

void SceneObject::SetActivity(bool active) {
  activeInTree_ = active;
  for (const auto& c : components_) c->ownerActive_ = active;
}

void SceneObject::Activate(bool active) {
  if (activeSelf_ == active) return;
  const bool parentActive = !transform_.parent_ || transform_.parent_->IsActiveInTree();
  activeSelf_ = active;
  RefreshActivity();
  // Under an inactive parent only the flags change; the hooks wait until the parent wakes, as Wake
  // goes on into children whose activeSelf_ is set.
  if (!parentActive || destroyPending_) return;
  if (active) {
    Wake();
  } else {
    Sleep();
  }
}

Component* SceneObject::Add(std::string_view typeName) {
  std::unique_ptr<Component> component = ComponentRegistry::Make(typeName);
  if (!component) {
    LogError(ErrorText("ENGINE", Describe(this), "no component type named \"" + std::string(typeName) + "\""));
    return nullptr;
  }
  Component* ref = component.get();
  Attach(std::move(component));
  return ref;
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  Attach(std::move(component));
  return ref;
}

void SceneObject::DestroyNow(SceneObject& object) { Engine::Current().DestroyObject(object); }

// Takes ownership and registers a behaviour at once, even on an inactive object. There the Created
// and Enabled hooks are left to a later Wake.
void SceneObject::Attach(std::unique_ptr<Component> component) {
  component->owner_ = this;
  component->ownerActive_ = activeInTree_;
  Component& c = *component;
  components_.push_back(std::move(component));
  if (auto* b = dynamic_cast<Behaviour*>(&c)) Engine::Current().Register(*b);
  if (!IsActiveInTree()) return;
  c.created_ = true;
  detail::CallHook(c, "Created", [&c] { c.Created(); });
  auto* b = dynamic_cast<Behaviour*>(&c);
  // Tested after Created because that hook may have disabled or destroyed the component, switched
  // the object off, or already caused Enabled to run.
  if (b && b->enabled_ && !b->destroyed_ && !b->enabledHookRan_ && IsActiveInTree()) {
    b->enabledHookRan_ = true;
    detail::CallHook(*b, "Enabled", [b] { b->Enabled(); });
  }
}

// Runs in three passes: Created on the components, then Enabled, then the children. So an Enabled
// hook can count on its sibling components having had Created, unless they were destroyed or the
// object went inactive. created_ keeps Created to one run, while Enabled can run again after a
// Sleep.
void SceneObject::Wake() {
  // Components may add components or children while waking: walk by index.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Refers to the component, not to its vector entry, so it stays valid if the hook adds
    // components and the vector reallocates.
    Component& c = *components_[i];
    if (c.created_ || c.destroyed_ || !IsActiveInTree()) continue;
    c.created_ = true;
    detail::CallHook(c, "Created", [&c] { c.Created(); });
  }
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b || !b->enabled_ || b->destroyed_ || b->enabledHookRan_ || !IsActiveInTree()) continue;
    // Set before the call, so that a hook leading back here does not run Enabled twice.
    b->enabledHookRan_ = true;
    detail::CallHook(*b, "Enabled", [b] { b->Enabled(); });
  }
  for (std::size_t i = 0; i < transform_.children_.Size(); ++i) {
    SceneObject& child = transform_.children_.At(i);
    if (child.activeSelf_ && IsActiveInTree()) child.Wake();
  }
}

void SceneObject::Sleep() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b) continue;
    // Routines stop before Disabled runs, and also for a behaviour that is not enabled.
    Engine::Current().StopAllRoutines(*b);
    // Pairs the hooks: a behaviour whose Enabled has not run since its last Disabled gets no
    // Disabled.
    if (!b->enabledHookRan_) continue;
    b->enabledHookRan_ = false;
    detail::CallHook(*b, "Disabled", [b] { b->Disabled(); });
  }
  for (std::size_t i = 0; i < transform_.children_.Size(); ++i) {
    SceneObject& child = transform_.children_.At(i);
    // A child switched off by itself is skipped, as its own deactivation has already dealt with
    // it.
    if (child.activeSelf_) child.Sleep();
  }
}

void SceneObject::SendMessage(std::string_view method) { Deliver(method, std::string()); }

void SceneObject::SendMessage(std::string_view method, const std::string& text) { Deliver(method, text); }

void SceneObject::Deliver(std::string_view method, const std::string& text) {
  // The receivers are chosen before the first call, as weak references, because a handler may add
  // or free components. One added during delivery misses this message, and one freed is skipped
  // below.
  std::vector<Ref<Component>> targets;
  for (const auto& c : components_) {
    if (!c->destroyed_ && c->Receivers().Find(method)) targets.emplace_back(c.get());
  }
  if (targets.empty()) {
    LogError(ErrorText("ENGINE", Describe(this), "SendMessage \"" + std::string(method) + "\" has no receiver"));
    return;
  }
  for (const Ref<Component>& target : targets) {
    Component* c = target.Get();
    if (!c) continue;
    const ReceiverTable::Handler* handler = c->Receivers().Find(method);
    // The view need not end in a null character, so a string is made for c_str(); it lives until
    // CallHook returns.
    detail::CallHook(*c, std::string(method).c_str(), [&] { (*handler)(*c, text); });
  }
}

void SceneObject::RemoveDestroyedComponents() {
  // Frees the components and shifts later ones down, so this must not run while a loop is walking
  // components_.
  std::erase_if(components_, [](const auto& c) { return c->destroyed_; });
}

}  // namespace engine
