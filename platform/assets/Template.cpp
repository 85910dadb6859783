// Template instantiation through the component registry.
#include "platform/assets/Template.h"

#include <deque>
#include <string_view>
#include <vector>

#include "platform/assets/TemplatePath.h"
#include "platform/assets/TemplatePlace.h"
#include "platform/assets/TemplatePose.h"
#include "platform/assets/TemplateTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

const json::Node& Expect(const json::NodePtr& node, json::Kind kind, const TemplatePlace& where,
                         std::string_view suffix = {}) {
  if (!node || node->GetKind() != kind) {
    throw FormatError(where.Text(suffix) + ": " + std::string(json::ToString(kind)) + " expected, got " +
                      std::string(node ? json::ToString(node->GetKind()) : "nothing"));
  }
  return *node;
}

// A component's saved fields, set once the whole instance exists.
struct PendingFields {
  Component* component;
  const ComponentType* type;
  json::NodePtr fields;
  const TemplatePlace* object;  // where its object is (kept by the spawn)
  std::size_t index;            // its place among the object's components
};

FieldValue ToFieldValue(const json::Node& node, const SceneObject& root, const TemplatePlace& where);

FieldValue ResolveReference(const std::string& path, const SceneObject& root, const TemplatePlace& where) {
  SceneObject* target = ResolveTemplatePath(root, path);
  if (!target) {
    LogError(where.Text() + ": no object at path \"" + path + "\" from " + SceneObject::Describe(&root));
  }
  return FieldRef{target ? target->Id() : 0, path};
}

[[noreturn]] void BadReferencePath(const TemplatePlace& where) {
  throw FormatError(where.Text() + ": a reference path must be a text or null");
}

FieldValue ToReference(const json::Node& path, const SceneObject& root, const TemplatePlace& where) {
  if (path.IsNull()) return FieldNone{};
  if (!path.IsString()) BadReferencePath(where);
  return ResolveReference(path.AsString(), root, where);
}

FieldValue ToFieldValue(const json::Node& node, const SceneObject& root, const TemplatePlace& where) {
  switch (node.GetKind()) {
    case json::Kind::Null: return FieldNone{};
    case json::Kind::Bool: return node.AsBool();
    case json::Kind::Integer: return node.AsInt64();
    case json::Kind::Real: return node.AsDouble();
    case json::Kind::String: return node.AsString();
    case json::Kind::Array: {
      FieldList list;
      for (std::size_t i = 0; i < node.Size(); ++i) {
        list.push_back(ToFieldValue(*node.At(i), root, {&where, "", i}));
      }
      return list;
    }
    case json::Kind::Object: {
      const auto& members = node.Members();
      if (members.size() == 1 && members[0].first == "ref") return ToReference(*members[0].second, root, where);
      FieldRecord record;
      for (const auto& [name, value] : members) {
        record.Add(std::string(name), ToFieldValue(*value, root, {&where, ".", TemplatePlace::kNoIndex, name}));
      }
      return record;
    }
  }
  return FieldNone{};
}

void AddComponentFrom(SceneObject& object, const json::NodePtr& entry, const TemplatePlace& objectPlace,
                      std::size_t index, std::vector<PendingFields>& pending) {
  const TemplatePlace where(&objectPlace, ".components", index);
  const json::Node& c = Expect(entry, json::Kind::Object, where);
  const std::string& type = Expect(c.Find("type"), json::Kind::String, where, ".type").AsString();
  const ComponentType* info = ComponentRegistry::Find(type);
  if (!info) throw FormatError(where.Text() + ": no component type named \"" + type + "\"");
  std::unique_ptr<Component> component = info->make();
  if (const json::NodePtr enabled = c.Find("enabled")) {
    auto* behaviour = dynamic_cast<Behaviour*>(component.get());
    if (!behaviour) throw FormatError(where.Text() + ": " + type + " is not a behaviour and has no \"enabled\"");
    behaviour->SetEnabled(Expect(enabled, json::Kind::Bool, where, ".enabled").AsBool());
  }
  if (const json::NodePtr fields = c.Find("fields")) {
    Expect(fields, json::Kind::Object, where, ".fields");
    pending.push_back({component.get(), info, fields, &objectPlace, index});
  }
  object.AttachComponent(std::move(component));
}

void SetFields(const PendingFields& p, const SceneObject& root) {
  const TemplatePlace where(p.object, ".components", p.index);
  for (const auto& [name, value] : p.fields->Members()) {
    const FieldInfo* field = p.type->FindField(name);
    if (!field) throw FormatError(where.Text() + ": " + p.type->name + " has no field \"" + std::string(name) + "\"");
    const FieldValue converted = ToFieldValue(*value, root, {&where, ".", TemplatePlace::kNoIndex, name});
    try {
      field->set(*p.component, converted);
    } catch (const FormatError& e) {
      throw FormatError(where.Text() + ": " + e.what());
    }
  }
}

// One instance being built: the places of its objects, kept for the
// messages of fields set once it is whole.
struct Instance {
  std::deque<TemplatePlace> places;
  std::vector<PendingFields> pending;
};

void Build(SceneObject& object, const json::Node& tmpl, const TemplatePlace& where, Instance& instance) {
  ReadPose(object, tmpl, where);
  if (const json::NodePtr components = tmpl.Find("components")) {
    const json::Node& list = Expect(components, json::Kind::Array, where, ".components");
    for (std::size_t i = 0; i < list.Size(); ++i) AddComponentFrom(object, list.At(i), where, i, instance.pending);
  }
  if (const json::NodePtr children = tmpl.Find("children")) {
    const json::Node& list = Expect(children, json::Kind::Array, where, ".children");
    for (std::size_t i = 0; i < list.Size(); ++i) {
      const TemplatePlace at(&where, ".children", i);
      const json::Node& child = Expect(list.At(i), json::Kind::Object, at);
      const json::NodePtr name = child.Find("name");
      const std::string_view childName = name ? Expect(name, json::Kind::String, at).AsString() : std::string_view();
      // Made in place under its parent, which is inactive: no hook runs yet.
      SceneObject& made = SceneObject::Create(std::string(childName), &object);
      const json::NodePtr active = child.Find("active");
      made.Activate(!active || Expect(active, json::Kind::Bool, at, ".active").AsBool());
      const TemplatePlace& named =
          instance.places.emplace_back(&where, ".children", i, childName, true);
      Build(made, child, named, instance);
    }
  }
}

// ---- cloning: what writing a template and spawning it would give, without the text

// A value as a written template would read back into `copy`. References are
// saved as paths from `original` (or from the top of the scene) and resolved
// from `copy`, just as a spawn resolves them.
FieldValue CopyValue(const FieldValue& value, const SceneObject& original, const SceneObject& copy,
                     const TemplatePlace& where);

struct Copier {
  const SceneObject& original;
  const SceneObject& copy;
  const TemplatePlace& where;
  FieldValue operator()(const FieldRef& ref) const {
    std::string path;
    if (!SavedReferencePath(original, ref.target, path)) return FieldNone{};
    return ResolveReference(path, copy, where);
  }
  FieldValue operator()(const FieldList& list) const {
    FieldList out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(CopyValue(list[i], original, copy, {&where, "", i}));
    return out;
  }
  FieldValue operator()(const FieldRecord& record) const {
    if (record.names.size() == 1 && record.names[0] == "ref") return RefMember(record.values[0]);
    FieldRecord out;
    for (std::size_t i = 0; i < record.names.size(); ++i) {
      out.Add(record.names[i],
              CopyValue(record.values[i], original, copy, {&where, ".", TemplatePlace::kNoIndex, record.names[i]}));
    }
    return out;
  }
  // A record whose one member is "ref" reads back as a reference by that path.
  FieldValue RefMember(const FieldValue& member) const {
    const auto& v = static_cast<const FieldValue::variant&>(member);
    if (std::holds_alternative<FieldNone>(v)) return FieldNone{};
    if (const auto* text = std::get_if<std::string>(&v)) return ResolveReference(*text, copy, where);
    std::string path;
    if (const auto* ref = std::get_if<FieldRef>(&v); ref && !SavedReferencePath(original, ref->target, path)) {
      return FieldNone{};  // saved as null
    }
    BadReferencePath(where);
  }
  template <class Plain>
  FieldValue operator()(const Plain& plain) const {
    return plain;
  }
};

FieldValue CopyValue(const FieldValue& value, const SceneObject& original, const SceneObject& copy,
                     const TemplatePlace& where) {
  return std::visit(Copier{original, copy, where}, static_cast<const FieldValue::variant&>(value));
}

// A component of the copy whose fields are copied once the copy is whole.
struct PendingCopy {
  Component* component;
  const Component* from;
  const ComponentType* type;
  const TemplatePlace* object;
  std::size_t index;
};

struct CloneInstance {
  std::deque<TemplatePlace> places;
  std::vector<PendingCopy> pending;
  std::vector<const ComponentType*> types;  // every component's type, in tree order (checked first)
  std::size_t nextType = 0;
};

// The types of every component to copy, in tree order; FormatError (before
// anything is made) for one that is not registered, as writing would give.
void CollectTypes(const SceneObject& object, std::vector<const ComponentType*>& types) {
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    const Component& c = object.ComponentAt(i);
    if (!c.IsDestroyed()) types.push_back(&RegisteredTypeOf(c));
  }
  const Transform& t = object.GetTransform();
  for (std::size_t i = 0; i < t.CountChildren(); ++i) {
    if (!t.Child(i).Owner().IsDestroyed()) CollectTypes(t.Child(i).Owner(), types);
  }
}

// Copies the local pose as a template keeps it: default values are left out.
void CopyPose(const SceneObject& from, SceneObject& to) {
  const Transform& f = from.GetTransform();
  Transform& t = to.GetTransform();
  if (!(f.LocalPosition() == Vector3{})) t.SetLocalPosition(f.LocalPosition());
  if (!(f.LocalRotation() == Quaternion{})) t.SetLocalRotation(f.LocalRotation());
  if (!(f.LocalScale() == Vector3{1, 1, 1})) t.SetLocalScale(f.LocalScale());
}

void BuildCopy(const SceneObject& from, SceneObject& to, const TemplatePlace& where, CloneInstance& instance) {
  CopyPose(from, to);
  std::size_t index = 0;  // among the components a template would hold
  for (std::size_t i = 0; i < from.ComponentCount(); ++i) {
    const Component& c = from.ComponentAt(i);
    if (c.IsDestroyed()) continue;
    // Read back by its saved name, as a spawn does.
    const ComponentType* info = ComponentRegistry::Find(instance.types[instance.nextType++]->name);
    const TemplatePlace place(&where, ".components", index);
    if (!info) throw FormatError(place.Text() + ": no component type named \"" + instance.types[instance.nextType - 1]->name + "\"");
    std::unique_ptr<Component> component = info->make();
    if (const auto* b = dynamic_cast<const Behaviour*>(&c); b && !b->IsEnabled()) {
      auto* behaviour = dynamic_cast<Behaviour*>(component.get());
      if (!behaviour) throw FormatError(place.Text() + ": " + info->name + " is not a behaviour and has no \"enabled\"");
      behaviour->SetEnabled(false);
    }
    instance.pending.push_back({component.get(), &c, info, &where, index});
    to.AttachComponent(std::move(component));
    ++index;
  }
  const Transform& t = from.GetTransform();
  std::size_t childIndex = 0;
  for (std::size_t i = 0; i < t.CountChildren(); ++i) {
    const SceneObject& child = t.Child(i).Owner();
    if (child.IsDestroyed()) continue;
    SceneObject& made = SceneObject::Create(child.Name(), &to);
    made.Activate(child.IsSelfActive());
    const TemplatePlace& named = instance.places.emplace_back(&where, ".children", childIndex++, made.Name(), true);
    BuildCopy(child, made, named, instance);
  }
}

void CopyFields(const PendingCopy& p, const SceneObject& original, const SceneObject& copy) {
  const TemplatePlace where(p.object, ".components", p.index);
  // The fields written from the original's type, each set as read back.
  for (const FieldInfo& saved : RegisteredTypeOf(*p.from).fields) {
    const FieldInfo* field = p.type->FindField(saved.name);
    if (!field) throw FormatError(where.Text() + ": " + p.type->name + " has no field \"" + saved.name + "\"");
    const FieldValue converted =
        CopyValue(saved.get(*p.from), original, copy, {&where, ".", TemplatePlace::kNoIndex, saved.name});
    try {
      field->set(*p.component, converted);
    } catch (const FormatError& e) {
      throw FormatError(where.Text() + ": " + e.what());
    }
  }
}

}  // namespace

SceneObject& Clone(const SceneObject& original, SceneObject* parent) {
  CloneInstance instance;
  CollectTypes(original, instance.types);
  SceneObject& made = SceneObject::Create(original.Name());
  made.Activate(false);
  try {
    const TemplatePlace& where =
        instance.places.emplace_back(nullptr, "template", TemplatePlace::kNoIndex, made.Name(), true);
    BuildCopy(original, made, where, instance);
    for (const PendingCopy& p : instance.pending) CopyFields(p, original, made);
    Component::RunTemplateBuilt(made);
  } catch (...) {
    SceneObject::DestroyNow(made);
    throw;
  }
  if (parent) made.GetTransform().MoveUnder(&parent->GetTransform());
  made.Activate(original.IsSelfActive());
  return made;
}

SceneObject& Spawn(const json::NodePtr& tmpl, SceneObject* parent) {
  const TemplatePlace top(nullptr, "template");
  const json::Node& root = Expect(tmpl, json::Kind::Object, top);
  const json::NodePtr name = root.Find("name");
  const std::string_view rootName = name ? Expect(name, json::Kind::String, top, ".name").AsString() : std::string_view();
  // Built inactive and detached from the scene's look-ups until whole.
  SceneObject& made = SceneObject::Create(std::string(rootName));
  made.Activate(false);
  bool activeSelf = true;
  try {
    Instance instance;
    const TemplatePlace& where =
        instance.places.emplace_back(nullptr, "template", TemplatePlace::kNoIndex, rootName, true);
    Build(made, root, where, instance);
    for (const PendingFields& p : instance.pending) SetFields(p, made);
    Component::RunTemplateBuilt(made);
    const json::NodePtr active = root.Find("active");
    activeSelf = !active || Expect(active, json::Kind::Bool, top, ".active").AsBool();
  } catch (...) {
    SceneObject::DestroyNow(made);
    throw;
  }
  if (parent) made.GetTransform().MoveUnder(&parent->GetTransform());
  made.Activate(activeSelf);
  return made;
}

void LoadSceneText(std::string_view text, const std::string& where) {
  json::NodePtr scene;
  try {
    scene = json::Parse(text);
  } catch (const Error& e) {
    throw FormatError("SCENE: [" + where + "] " + e.what());  // the reader's text alone does not say which file
  }
  const TemplatePlace file(nullptr, where);
  const json::Node& objects =
      Expect(Expect(scene, json::Kind::Object, file).Find("objects"), json::Kind::Array, file, ".objects");
  for (std::size_t i = 0; i < objects.Size(); ++i) Spawn(objects.At(i));
}

void LoadSceneFile(const std::string& path) { LoadSceneText(ReadWholeFile(path), path); }

}  // namespace engine
