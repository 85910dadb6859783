// Writing objects as templates.
#include "platform/assets/Template.h"
#include "platform/assets/TemplatePose.h"
#include "platform/assets/TemplatePath.h"
#include "platform/assets/TemplateTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

json::NodePtr ToJson(const FieldValue& value, const SceneObject& root);

// A target that is gone becomes null, while a reference to `root` itself becomes {"ref": ""}, so
// an empty path and no reference stay distinct.
json::NodePtr ReferenceToJson(const FieldRef& ref, const SceneObject& root) {
  std::string path;
  if (!SavedReferencePath(root, ref.target, path)) return json::MakeNull();
  json::NodePtr node = json::MakeObject();
  node->Set("ref", json::MakeString(path));
  return node;
}

// Picks the JSON form by the alternative the value holds; lists and records recurse with the same
// `root`, so a reference nested in them is written from the same starting object. A new
// alternative needs its own overload here, or it fails to compile or slips into another one by
// conversion.
json::NodePtr ToJson(const FieldValue& value, const SceneObject& root) {
  struct Writer {
    const SceneObject& root;
    json::NodePtr operator()(bool b) const { return json::MakeBool(b); }
    json::NodePtr operator()(std::int64_t i) const { return json::MakeInt(i); }
    json::NodePtr operator()(double d) const { return json::MakeReal(d); }
    json::NodePtr operator()(const std::string& s) const { return json::MakeString(s); }
    json::NodePtr operator()(const FieldList& list) const {
      json::NodePtr node = json::MakeArray();
      for (const FieldValue& v : list) node->Append(ToJson(v, root));
      return node;
    }
    json::NodePtr operator()(const FieldRecord& record) const {
      json::NodePtr node = json::MakeObject();
      // `names` and `values` run in parallel, so a record needs a value for each of its names.
      for (std::size_t i = 0; i < record.names.size(); ++i) node->Set(record.names[i], ToJson(record.values[i], root));
      return node;
    }
    json::NodePtr operator()(const FieldRef& ref) const { return ReferenceToJson(ref, root); }
    json::NodePtr operator()(const FieldNone&) const { return json::MakeNull(); }
  };
  return std::visit(Writer{root}, static_cast<const FieldValue::variant&>(value));
}

json::NodePtr ComponentToJson(const Component& component, const SceneObject& root) {
  const ComponentType* type = &RegisteredTypeOf(component);
  json::NodePtr node = json::MakeObject();
  node->Set("type", json::MakeString(type->name));
  // The cast is null for a component that is not a Behaviour, and an enabled behaviour gets no key
  // either: "enabled" is written only as false.
  if (const auto* b = dynamic_cast<const Behaviour*>(&component); b && !b->IsEnabled()) {
    node->Set("enabled", json::MakeBool(false));
  }
  json::NodePtr fields = json::MakeObject();
  // Every registered field is written, whatever its value, and a value reaches the template only
  // through the field's `get`.
  for (const FieldInfo& field : type->fields) fields->Set(field.name, ToJson(field.get(component), root));
  node->Set("fields", fields);
  return node;
}

// `object` changes with each level of the recursion while `root` stays the object the template
// starts from, as reference paths are counted from there.
json::NodePtr ObjectToJson(const SceneObject& object, const SceneObject& root) {
  json::NodePtr node = json::MakeObject();
  node->Set("name", json::MakeString(object.Name()));
  node->Set("active", json::MakeBool(object.IsSelfActive()));
  WritePose(object, *node);
  json::NodePtr components = json::MakeArray();
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    const Component& c = object.ComponentAt(i);
    // Destroyed components are passed over before their type is looked up, so one of an
    // unregistered type does not make the write fail.
    if (!c.IsDestroyed()) components->Append(ComponentToJson(c, root));
  }
  node->Set("components", components);
  json::NodePtr children = json::MakeArray();
  const Transform& transform = object.GetTransform();
  for (std::size_t i = 0; i < transform.CountChildren(); ++i) {
    const SceneObject& child = transform.Child(i).Owner();
    if (!child.IsDestroyed()) children->Append(ObjectToJson(child, root));
  }
  node->Set("children", children);
  return node;
}

}  // namespace

// typeid on the reference gives the component's dynamic type, so the lookup uses its most derived
// class and not Component. The throw abandons the whole template, as the tree built so far is
// never returned.
const ComponentType& RegisteredTypeOf(const Component& component) {
  const ComponentType* type = ComponentRegistry::Find(typeid(component));
  if (!type) {
    throw FormatError("cannot write " + SceneObject::Describe(&component.Owner()) + ": its component " +
                      component.TypeName() + " is not a registered type");
  }
  return *type;
}

json::NodePtr WriteTemplate(const SceneObject& root) { return ObjectToJson(root, root); }

}  // namespace engine
