// Reading and writing an object's local pose in templates.
#include "platform/assets/TemplatePose.h"

#include <vector>

#include "platform/assets/TemplatePlace.h"
#include "platform/engine/Errors.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// The `count` numbers of the array at `key`, or nothing when the key is absent.
std::vector<float> Numbers(const json::Node& tmpl, const char* key, std::size_t count, const TemplatePlace& where) {
  const json::NodePtr node = tmpl.Find(key);
  // Empty can stand for "absent" because a list that is present must have exactly `count` entries,
  // and the callers ask for 3 or 4.
  if (!node) return {};
  if (!node->IsArray() || node->Size() != count) {
    throw FormatError(where.Text() + "." + key + ": a list of " + std::to_string(count) + " numbers expected");
  }
  std::vector<float> out;
  for (std::size_t i = 0; i < count; ++i) {
    const json::NodePtr n = node->At(i);
    // Whole numbers are accepted beside reals, so [0, 1, 0] is a valid position.
    if (!n->IsInteger() && !n->IsReal()) {
      throw FormatError(where.Text() + "." + key + "[" + std::to_string(i) + "]: a number expected");
    }
    out.push_back(static_cast<float>(n->AsDouble()));
  }
  return out;
}

json::NodePtr Array(std::initializer_list<float> numbers) {
  json::NodePtr array = json::MakeArray();
  for (float f : numbers) array->Append(json::MakeReal(detail::WidenFloat(f)));
  return array;
}

}  // namespace

// Each key is applied as soon as it is read. A malformed "scale" therefore throws after position
// and rotation have been set, and a caller that catches the error holds a partly posed object.
void ReadPose(SceneObject& object, const json::Node& tmpl, const TemplatePlace& where) {
  Transform& t = object.GetTransform();
  if (auto p = Numbers(tmpl, "position", 3, where); !p.empty()) t.SetLocalPosition({p[0], p[1], p[2]});
  if (auto r = Numbers(tmpl, "rotation", 4, where); !r.empty()) t.SetLocalRotation({r[0], r[1], r[2], r[3]});
  if (auto s = Numbers(tmpl, "scale", 3, where); !s.empty()) t.SetLocalScale({s[0], s[1], s[2]});
}

// Each part is compared exactly with its default and written on its own: an object moved to (0, 2,
// 0) and otherwise untouched gets only "position": [0, 2, 0]. These defaults must stay equal to
// the pose of a new object, since ReadPose sets nothing for an absent key.
void WritePose(const SceneObject& object, json::Node& node) {
  const Transform& t = object.GetTransform();
  const Vector3 p = t.LocalPosition(), s = t.LocalScale();
  const Quaternion r = t.LocalRotation();
  if (!(p == Vector3{})) node.Set("position", Array({p.x, p.y, p.z}));
  if (!(r == Quaternion{})) node.Set("rotation", Array({r.x, r.y, r.z, r.w}));
  if (!(s == Vector3{1, 1, 1})) node.Set("scale", Array({s.x, s.y, s.z}));
}

}  // namespace engine
