// Template instantiation through the component registry.
#include "platform/assets/Template.h"

#include <vector>

#include "platform/assets/TemplatePath.h"
#include "platform/assets/TemplatePose.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

const json::Node& Expect(const json::NodePtr& node, json::Kind kind, const std::string& where) {
  if (!node || node->GetKind() != kind) {
    throw FormatError(where + ": " + std::string(json::ToString(kind)) + " expected, got " +
                      std::string(node ? json::ToString(node->GetKind()) : "nothing"));
  }
  return *node;
}

// A component's saved fields, set once the whole instance exists.
struct PendingFields {
  Component* component;
  const ComponentType* type;
  json::NodePtr fields;
  std::string where;
};

FieldValue ToFieldValue(const json::Node& node, const SceneObject& root, const std::string& where);

FieldValue ToReference(const json::Node& path, const SceneObject& root, const std::string& where) {
  if (path.IsNull()) return FieldNone{};
  if (!path.IsString()) throw FormatError(where + ": a reference path must be a text or null");
  SceneObject* target = ResolveTemplatePath(root, path.AsString());
  if (!target) {
    LogError(where + ": no object at path \"" + path.AsString() + "\" from " + SceneObject::Describe(&root));
  }
  return FieldRef{target ? target->Id() : 0, path.AsString()};
}

FieldValue ToFieldValue(const json::Node& node, const SceneObject& root, const std::string& where) {
  switch (node.GetKind()) {
    case json::Kind::Null: return FieldNone{};
    case json::Kind::Bool: return node.AsBool();
    case json::Kind::Integer: return node.AsInt64();
    case json::Kind::Real: return node.AsDouble();
    case json::Kind::String: return node.AsString();
    case json::Kind::Array: {
      FieldList list;
      for (std::size_t i = 0; i < node.Size(); ++i) {
        list.push_back(ToFieldValue(*node.At(i), root, where + "[" + std::to_string(i) + "]"));
      }
      return list;
    }
    case json::Kind::Object: {
      const auto& members = node.Members();
      if (members.size() == 1 && members[0].first == "ref") return ToReference(*members[0].second, root, where);
      FieldRecord record;
      for (const auto& [name, value] : members) record.Add(name, ToFieldValue(*value, root, where + "." + name));
      return record;
    }
  }
  return FieldNone{};
}

void AddComponentFrom(SceneObject& object, const json::NodePtr& entry, const std::string& where,
                      std::vector<PendingFields>& pending) {
  const json::Node& c = Expect(entry, json::Kind::Object, where);
  const std::string type = Expect(c.Find("type"), json::Kind::String, where + ".type").AsString();
  const ComponentType* info = ComponentRegistry::Find(type);
  if (!info) throw FormatError(where + ": no component type named \"" + type + "\"");
  std::unique_ptr<Component> component = info->make();
  if (const json::NodePtr enabled = c.Find("enabled")) {
    auto* behaviour = dynamic_cast<Behaviour*>(component.get());
    if (!behaviour) throw FormatError(where + ": " + type + " is not a behaviour and has no \"enabled\"");
    behaviour->SetEnabled(Expect(enabled, json::Kind::Bool, where + ".enabled").AsBool());
  }
  if (const json::NodePtr fields = c.Find("fields")) {
    Expect(fields, json::Kind::Object, where + ".fields");
    pending.push_back({component.get(), info, fields, where});
  }
  object.AttachComponent(std::move(component));
}

void SetFields(const PendingFields& p, const SceneObject& root) {
  for (const auto& [name, value] : p.fields->Members()) {
    const FieldInfo* field = p.type->FindField(name);
    if (!field) throw FormatError(p.where + ": " + p.type->name + " has no field \"" + name + "\"");
    const FieldValue converted = ToFieldValue(*value, root, p.where + "." + name);
    try {
      field->set(*p.component, converted);
    } catch (const FormatError& e) {
      throw FormatError(p.where + ": " + e.what());
    }
  }
}

void Build(SceneObject& object, const json::Node& tmpl, const std::string& where,
           std::vector<PendingFields>& pending) {
  ReadPose(object, tmpl, where);
  if (const json::NodePtr components = tmpl.Find("components")) {
    const json::Node& list = Expect(components, json::Kind::Array, where + ".components");
    for (std::size_t i = 0; i < list.Size(); ++i) {
      AddComponentFrom(object, list.At(i), where + ".components[" + std::to_string(i) + "]", pending);
    }
  }
  if (const json::NodePtr children = tmpl.Find("children")) {
    const json::Node& list = Expect(children, json::Kind::Array, where + ".children");
    for (std::size_t i = 0; i < list.Size(); ++i) {
      const std::string at = where + ".children[" + std::to_string(i) + "]";
      const json::Node& child = Expect(list.At(i), json::Kind::Object, at);
      const json::NodePtr name = child.Find("name");
      SceneObject& made = SceneObject::Create(name ? Expect(name, json::Kind::String, at).AsString() : "");
      made.GetTransform().MoveUnder(&object.GetTransform());
      const json::NodePtr active = child.Find("active");
      made.Activate(!active || Expect(active, json::Kind::Bool, at + ".active").AsBool());
      Build(made, child, at + " \"" + made.Name() + "\"", pending);
    }
  }
}

}  // namespace

SceneObject& Spawn(const json::NodePtr& tmpl, SceneObject* parent) {
  const json::Node& root = Expect(tmpl, json::Kind::Object, "template");
  const json::NodePtr name = root.Find("name");
  const std::string rootName = name ? Expect(name, json::Kind::String, "template.name").AsString() : "";
  // Built inactive and detached from the scene's look-ups until whole.
  SceneObject& made = SceneObject::Create(rootName);
  made.Activate(false);
  try {
    std::vector<PendingFields> pending;
    Build(made, root, "template \"" + rootName + "\"", pending);
    for (const PendingFields& p : pending) SetFields(p, made);
    Component::RunTemplateBuilt(made);
  } catch (...) {
    SceneObject::DestroyNow(made);
    throw;
  }
  if (parent) made.GetTransform().MoveUnder(&parent->GetTransform());
  const json::NodePtr active = root.Find("active");
  made.Activate(!active || Expect(active, json::Kind::Bool, "template.active").AsBool());
  return made;
}

void LoadSceneText(std::string_view text, const std::string& where) {
  json::NodePtr scene;
  try {
    scene = json::Parse(text);
  } catch (const Error& e) {
    throw FormatError("SCENE: [" + where + "] " + e.what());  // the reader's text alone does not say which file
  }
  const json::Node& objects = Expect(Expect(scene, json::Kind::Object, where).Find("objects"),
                                     json::Kind::Array, where + ".objects");
  for (std::size_t i = 0; i < objects.Size(); ++i) Spawn(objects.At(i));
}

void LoadSceneFile(const std::string& path) { LoadSceneText(ReadWholeFile(path), path); }

}  // namespace engine
