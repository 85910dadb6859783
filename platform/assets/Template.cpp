// Template instantiation through the component registry.
#include "platform/assets/Template.h"


#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

FieldValue ToFieldValue(const json::Node& node, const std::string& where) {
  switch (node.GetKind()) {
    case json::Kind::Bool: return node.AsBool();
    case json::Kind::Integer: return node.AsInt64();
    case json::Kind::Real: return node.AsDouble();
    case json::Kind::String: return node.AsString();
    default:
      throw FormatError(where + ": a field value must be true/false, a number or a text, got " +
                        std::string(json::ToString(node.GetKind())));
  }
}

const json::Node& Expect(const json::NodePtr& node, json::Kind kind, const std::string& where) {
  if (!node || node->GetKind() != kind) {
    throw FormatError(where + ": " + std::string(json::ToString(kind)) + " expected, got " +
                      std::string(node ? json::ToString(node->GetKind()) : "nothing"));
  }
  return *node;
}

void AddComponentFrom(SceneObject& object, const json::NodePtr& entry, const std::string& where) {
  const json::Node& c = Expect(entry, json::Kind::Object, where);
  const std::string type = Expect(c.Find("type"), json::Kind::String, where + ".type").AsString();
  const ComponentType* info = ComponentRegistry::Find(type);
  if (!info) throw FormatError(where + ": no component type named \"" + type + "\"");
  std::unique_ptr<Component> component = info->make();
  if (const json::NodePtr fields = c.Find("fields")) {
    for (const auto& [name, value] : Expect(fields, json::Kind::Object, where + ".fields").Members()) {
      const FieldInfo* field = info->FindField(name);
      if (!field) throw FormatError(where + ": " + type + " has no field \"" + name + "\"");
      field->set(*component, ToFieldValue(*value, where + "." + name));
    }
  }
  object.AttachComponent(std::move(component));
}

void Build(SceneObject& object, const json::Node& tmpl, const std::string& where) {
  if (const json::NodePtr components = tmpl.Find("components")) {
    const json::Node& list = Expect(components, json::Kind::Array, where + ".components");
    for (std::size_t i = 0; i < list.Size(); ++i) {
      AddComponentFrom(object, list.At(i), where + ".components[" + std::to_string(i) + "]");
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
      Build(made, child, at + " \"" + made.Name() + "\"");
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
    Build(made, root, "template \"" + rootName + "\"");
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
  const json::NodePtr scene = json::Parse(text);
  const json::Node& objects = Expect(Expect(scene, json::Kind::Object, where).Find("objects"),
                                     json::Kind::Array, where + ".objects");
  for (std::size_t i = 0; i < objects.Size(); ++i) Spawn(objects.At(i));
}

void LoadSceneFile(const std::string& path) { LoadSceneText(ReadWholeFile(path), path); }

}  // namespace engine
