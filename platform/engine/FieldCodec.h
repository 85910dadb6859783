// FieldCodec<V>: how a member of type V is saved in a template and read back.
// Kinds: bool, int (32 bits, range-checked), std::int64_t, float, double,
// std::string, enums (their integer), Vector2 / Vector3 / Color (a list of
// 2, 3 or 4 numbers), Ref<T> to a scene object or component, AssetName<K>
// (a name in the asset table), std::vector<E> of any kind, and records:
// structs that list their fields in a static DescribeFields, e.g.
//
//   struct Slot {
//     std::string label;
//     Ref<SceneObject> target;
//     static void DescribeFields(RecordFields<Slot>& f) {
//       f.Field("label", &Slot::label).Field("target", &Slot::target);
//     }
//   };
//
// From() throws FormatError naming `where` for a value of the wrong kind. A
// reference the template layer could not resolve arrives as an empty target:
// the field stays empty and the error is logged where the template is read.
#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/FieldValue.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Values.h"

namespace engine {

[[noreturn]] void ThrowWrongKind(std::string_view where, std::string_view expected, const FieldValue& v);

namespace detail {
bool ToBool(const FieldValue& v, std::string_view field);
std::int64_t ToInt(const FieldValue& v, std::string_view field);
double ToReal(const FieldValue& v, std::string_view field);
std::string ToText(const FieldValue& v, std::string_view field);
// The list's numbers, exactly `count` of them.
std::vector<float> ToNumbers(const FieldValue& v, std::size_t count, std::string_view field);
FieldValue FromNumbers(std::initializer_list<float> numbers);
// The double nearest the float's shortest text (0.1f gives 0.1), so that a
// saved float reads back as the same float and reads as a person wrote it.
double WidenFloat(float value);
}  // namespace detail

template <class V>
struct FieldCodec;

// One named member of an owner type (a component or a record), by codec.
template <class Owner>
struct MemberField {
  std::string name;
  std::function<void(Owner&, const FieldValue&, std::string_view where)> set;
  std::function<FieldValue(const Owner&)> get;
};

// `member` may be declared in Owner or in one of its bases.
template <class Owner, class Base, class M>
  requires std::is_base_of_v<Base, Owner>
MemberField<Owner> MakeMemberField(std::string name, M Base::*member) {
  return {std::move(name),
          [member](Owner& o, const FieldValue& v, std::string_view where) {
            o.*member = FieldCodec<M>::From(v, where);
          },
          [member](const Owner& o) { return FieldCodec<M>::To(o.*member); }};
}

// The field list of a record type.
template <class S>
class RecordFields {
 public:
  template <class M>
  RecordFields& Field(std::string name, M S::*member) {
    fields_.push_back(MakeMemberField<S>(std::move(name), member));
    return *this;
  }
  const std::vector<MemberField<S>>& Fields() const { return fields_; }

 private:
  std::vector<MemberField<S>> fields_;
};

template <class S>
concept FieldRecordType = requires(RecordFields<S>& f) { S::DescribeFields(f); };

template <>
struct FieldCodec<bool> {
  static bool From(const FieldValue& v, std::string_view where) { return detail::ToBool(v, where); }
  static FieldValue To(bool b) { return b; }
};

template <>
struct FieldCodec<std::int64_t> {
  static std::int64_t From(const FieldValue& v, std::string_view where) { return detail::ToInt(v, where); }
  static FieldValue To(std::int64_t i) { return i; }
};

template <>
struct FieldCodec<int> {
  static int From(const FieldValue& v, std::string_view where) {
    const std::int64_t i = detail::ToInt(v, where);
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
      ThrowWrongKind(where, "an integer within 32 bits", v);
    }
    return static_cast<int>(i);
  }
  static FieldValue To(int i) { return static_cast<std::int64_t>(i); }
};

template <class E>
  requires std::is_enum_v<E>
struct FieldCodec<E> {
  static E From(const FieldValue& v, std::string_view where) {
    using U = std::underlying_type_t<E>;
    const std::int64_t i = detail::ToInt(v, where);
    if (i < static_cast<std::int64_t>(std::numeric_limits<U>::min()) ||
        static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<U>::max())) {
      ThrowWrongKind(where, "an integer of the enumeration's range", v);
    }
    return static_cast<E>(i);
  }
  static FieldValue To(E e) { return static_cast<std::int64_t>(e); }
};

template <>
struct FieldCodec<double> {
  static double From(const FieldValue& v, std::string_view where) { return detail::ToReal(v, where); }
  static FieldValue To(double d) { return d; }
};

template <>
struct FieldCodec<float> {
  static float From(const FieldValue& v, std::string_view where) {
    return static_cast<float>(detail::ToReal(v, where));
  }
  static FieldValue To(float f) { return detail::WidenFloat(f); }
};

template <>
struct FieldCodec<std::string> {
  static std::string From(const FieldValue& v, std::string_view where) { return detail::ToText(v, where); }
  static FieldValue To(const std::string& s) { return s; }
};

template <>
struct FieldCodec<Vector2> {
  static Vector2 From(const FieldValue& v, std::string_view where) {
    const auto n = detail::ToNumbers(v, 2, where);
    return {n[0], n[1]};
  }
  static FieldValue To(const Vector2& p) { return detail::FromNumbers({p.x, p.y}); }
};

template <>
struct FieldCodec<Vector3> {
  static Vector3 From(const FieldValue& v, std::string_view where) {
    const auto n = detail::ToNumbers(v, 3, where);
    return {n[0], n[1], n[2]};
  }
  static FieldValue To(const Vector3& p) { return detail::FromNumbers({p.x, p.y, p.z}); }
};

template <>
struct FieldCodec<Color> {
  static Color From(const FieldValue& v, std::string_view where) {
    const auto n = detail::ToNumbers(v, 4, where);
    return {n[0], n[1], n[2], n[3]};
  }
  static FieldValue To(const Color& c) { return detail::FromNumbers({c.r, c.g, c.b, c.a}); }
};

// A reference to an object, or to the first component of type T on the
// object named (an object without one: logged, the field stays empty).
template <class T>
struct FieldCodec<Ref<T>> {
  static Ref<T> From(const FieldValue& v, std::string_view where) {
    if (std::holds_alternative<FieldNone>(v)) return {};
    const FieldRef* ref = std::get_if<FieldRef>(&v);
    if (!ref) ThrowWrongKind(where, "a reference", v);
    auto* object = dynamic_cast<SceneObject*>(Object::Lookup(ref->target));
    if (!object) return {};
    if constexpr (std::is_base_of_v<SceneObject, T>) {
      return Ref<T>(dynamic_cast<T*>(object));
    } else {
      T* component = object->Get<T>();
      if (!component) {
        LogError(ErrorText("ENGINE", SceneObject::Describe(object),
                           "field \"" + std::string(where) + "\": no component of the referenced type"));
      }
      return Ref<T>(component);
    }
  }
  static FieldValue To(const Ref<T>& r) {
    T* target = r.Get();
    if (!target) return FieldNone{};
    if constexpr (std::is_base_of_v<SceneObject, T>) {
      return FieldRef{target->Id(), {}};
    } else {
      return FieldRef{target->Owner().Id(), {}};
    }
  }
};

template <AssetType K>
struct FieldCodec<AssetName<K>> {
  static AssetName<K> From(const FieldValue& v, std::string_view where) {
    if (std::holds_alternative<FieldNone>(v)) return {};
    AssetName<K> asset{detail::ToText(v, where)};
    if (!asset.name.empty() && !asset.Entry()) {
      throw FormatError("field \"" + std::string(where) + "\": no " + std::string(ToString(K)) +
                        " named \"" + asset.name + "\" in the asset table");
    }
    return asset;
  }
  static FieldValue To(const AssetName<K>& a) {
    if (a.name.empty()) return FieldNone{};
    return a.name;
  }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static std::vector<E> From(const FieldValue& v, std::string_view where) {
    const FieldList* list = std::get_if<FieldList>(&v);
    if (!list) ThrowWrongKind(where, "a list", v);
    std::vector<E> out;
    out.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      out.push_back(FieldCodec<E>::From((*list)[i], std::string(where) + "[" + std::to_string(i) + "]"));
    }
    return out;
  }
  static FieldValue To(const std::vector<E>& items) {
    FieldList list;
    list.reserve(items.size());
    for (const E& e : items) list.push_back(FieldCodec<E>::To(e));
    return list;
  }
};

// A record: every listed field is read when present (others keep their
// default); a name the record does not list is an error.
template <FieldRecordType S>
struct FieldCodec<S> {
  static const RecordFields<S>& Fields() {
    static const RecordFields<S> fields = [] {
      RecordFields<S> f;
      S::DescribeFields(f);
      return f;
    }();
    return fields;
  }
  static S From(const FieldValue& v, std::string_view where) {
    const FieldRecord* record = std::get_if<FieldRecord>(&v);
    if (!record) ThrowWrongKind(where, "a record", v);
    S out{};
    for (std::size_t i = 0; i < record->names.size(); ++i) {
      const std::string at = std::string(where) + "." + record->names[i];
      const MemberField<S>* field = Find(record->names[i]);
      if (!field) throw FormatError("field \"" + std::string(where) + "\": no field \"" + record->names[i] + "\"");
      field->set(out, record->values[i], at);
    }
    return out;
  }
  static FieldValue To(const S& s) {
    FieldRecord record;
    for (const MemberField<S>& f : Fields().Fields()) record.Add(f.name, f.get(s));
    return record;
  }

 private:
  static const MemberField<S>* Find(const std::string& name) {
    for (const MemberField<S>& f : Fields().Fields()) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }
};

}  // namespace engine
