// The host types and callback types that scripts reach through the binding
// lists: vectors and colours, the log, the clock, scene objects and
// components as weak handles, and tweens whose completion may call Lua.
#include <cmath>

#include "launcher/LuaBindingLists.h"
#include "platform/engine/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/script/Adapters.h"
#include "platform/tween/Tweens.h"

namespace Launcher {
namespace {

using engine::script::BoxArg;
using engine::script::CallbackType;
using engine::script::HostField;
using engine::script::HostKind;
using engine::script::HostMember;
using engine::script::HostType;
using engine::script::HostTypes;
using engine::script::NumberArg;
using engine::script::ScriptValue;
using engine::script::ScriptArgs;
using engine::script::ScriptResult;
using engine::script::TypeName;
using engine::script::TextArg;

// The names of the types whose values members make on every call.
const TypeName kVector2("engine.Vector2");
const TypeName kVector3("engine.Vector3");
const TypeName kColor("engine.Color");
const TypeName kSceneObject("engine.SceneObject");

// A float field of the boxed value type V.
template <class V>
HostField FloatField(TypeName type, std::string name, float V::*member) {
  return {name,
          [type, member](const ScriptValue& self) -> ScriptValue {
            return static_cast<double>(BoxArg<V>({self}, 0, type).*member);
          },
          [type, member](const ScriptValue& self, const ScriptValue& v) {
            BoxArg<V>({self}, 0, type).*member = static_cast<float>(NumberArg({v}, 0));
          }};
}

float Arg(ScriptArgs a, std::size_t i) { return static_cast<float>(NumberArg(a, i)); }

void RegisterVectors() {
  HostType v2{"engine.Vector2", HostKind::Value, {}, {}, {}, {}, {}};
  v2.constructors = {{"new", {"float", "float"}, [](ScriptArgs a) -> ScriptResult {
                        return {engine::script::Box(kVector2, engine::Vector2{Arg(a, 0), Arg(a, 1)})};
                      }}};
  v2.fields = {FloatField(kVector2, "x", &engine::Vector2::x),
               FloatField(kVector2, "y", &engine::Vector2::y)};
  engine::script::HoldInline<engine::Vector2>(v2);
  HostTypes::Register(std::move(v2));

  HostType v3{"engine.Vector3", HostKind::Value, {}, {}, {}, {}, {}};
  v3.constructors = {{"new", {"float", "float", "float"}, [](ScriptArgs a) -> ScriptResult {
                        return {engine::script::Box(kVector3, engine::Vector3{Arg(a, 0), Arg(a, 1), Arg(a, 2)})};
                      }}};
  v3.fields = {FloatField(kVector3, "x", &engine::Vector3::x),
               FloatField(kVector3, "y", &engine::Vector3::y),
               FloatField(kVector3, "z", &engine::Vector3::z)};
  v3.methods = {{"Magnitude", {}, [](ScriptArgs a) -> ScriptResult {
                   const auto& v = BoxArg<engine::Vector3>(a, 0, kVector3);
                   return {static_cast<double>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z))};
                 }},
                {"Add", {"engine.Vector3"}, [](ScriptArgs a) -> ScriptResult {
                   const auto& v = BoxArg<engine::Vector3>(a, 0, kVector3);
                   const auto& w = BoxArg<engine::Vector3>(a, 1, kVector3);
                   return {engine::script::Box(kVector3, engine::Vector3{v.x + w.x, v.y + w.y, v.z + w.z})};
                 }}};
  engine::script::HoldInline<engine::Vector3>(v3);
  HostTypes::Register(std::move(v3));

  HostType color{"engine.Color", HostKind::Value, {}, {}, {}, {}, {}};
  color.constructors = {{"new", {"float", "float", "float", "float"}, [](ScriptArgs a) -> ScriptResult {
                           return {engine::script::Box(kColor,
                                                       engine::Color{Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3)})};
                         }}};
  color.fields = {FloatField(kColor, "r", &engine::Color::r), FloatField(kColor, "g", &engine::Color::g),
                  FloatField(kColor, "b", &engine::Color::b), FloatField(kColor, "a", &engine::Color::a)};
  engine::script::HoldInline<engine::Color>(color);
  HostTypes::Register(std::move(color));
}

HostMember LogStatic(std::string name, void (*log)(std::string_view)) {
  return {std::move(name), {"lang.String"}, [log](ScriptArgs a) -> ScriptResult {
            log(TextArg(a, 0));
            return {};
          }};
}

void RegisterLogAndTime() {
  HostType log{"engine.Log", HostKind::Static, {}, {}, {}, {}, {}};
  log.statics = {LogStatic("Log", [](std::string_view t) { engine::Log(t); }),
                 LogStatic("LogWarning", [](std::string_view t) { engine::LogWarning(t); }),
                 LogStatic("LogError", [](std::string_view t) { engine::LogError(t); })};
  HostTypes::Register(std::move(log));

  HostType time{"engine.Time", HostKind::Static, {}, {}, {}, {}, {}};
  time.statics = {{"GameSeconds", {}, [](ScriptArgs) -> ScriptResult {
                     return {static_cast<double>(engine::Time::GameSeconds())};
                   }},
                  {"FrameSeconds", {}, [](ScriptArgs) -> ScriptResult {
                     return {static_cast<double>(engine::Time::FrameSeconds())};
                   }}};
  HostTypes::Register(std::move(time));
}

// A component's handle, of the most specific exported type it has.
ScriptValue ComponentHandle(engine::Component& c) {
  const char* type = "engine.Component";
  if (dynamic_cast<engine::ParticleSystem*>(&c)) {
    type = "engine.ParticleSystem";
  } else if (dynamic_cast<engine::Renderer*>(&c)) {
    type = "engine.Renderer";
  } else if (dynamic_cast<engine::Behaviour*>(&c)) {
    type = "engine.Behaviour";
  }
  return engine::script::HostHandle{type, c.Id()};
}

template <class T>
T& ComponentArg(ScriptArgs a, std::size_t i, std::string_view type) {
  return dynamic_cast<T&>(engine::script::HandleArg(a, i, type));
}

void RegisterComponentTypes() {
  HostType behaviour{"engine.Behaviour", HostKind::Handle, {}, {}, {}, {}, "engine.Component"};
  behaviour.fields = {{"enabled",
                       [](const ScriptValue& self) -> ScriptValue {
                         return ComponentArg<engine::Behaviour>({self}, 0, "engine.Behaviour").IsEnabled();
                       },
                       [](const ScriptValue& self, const ScriptValue& v) {
                         ComponentArg<engine::Behaviour>({self}, 0, "engine.Behaviour").SetEnabled(engine::script::BoolArg({v}, 0));
                       }}};
  HostTypes::Register(std::move(behaviour));

  HostType particles{"engine.ParticleSystem", HostKind::Handle, {}, {}, {}, {}, "engine.Behaviour"};
  particles.methods = {{"Play", {}, [](ScriptArgs a) -> ScriptResult {
                          ComponentArg<engine::ParticleSystem>(a, 0, "engine.ParticleSystem").Play();
                          return {};
                        }},
                       {"Stop", {}, [](ScriptArgs a) -> ScriptResult {
                          ComponentArg<engine::ParticleSystem>(a, 0, "engine.ParticleSystem").Stop();
                          return {};
                        }},
                       {"IsPlaying", {}, [](ScriptArgs a) -> ScriptResult {
                          return {ComponentArg<engine::ParticleSystem>(a, 0, "engine.ParticleSystem").IsPlaying()};
                        }}};
  particles.fields = {{"emission",
                       [](const ScriptValue& self) -> ScriptValue {
                         return ComponentArg<engine::ParticleSystem>({self}, 0, "engine.ParticleSystem").emission;
                       },
                       [](const ScriptValue& self, const ScriptValue& v) {
                         ComponentArg<engine::ParticleSystem>({self}, 0, "engine.ParticleSystem").emission =
                             engine::script::BoolArg({v}, 0);
                       }}};
  HostTypes::Register(std::move(particles));

  HostType renderer{"engine.Renderer", HostKind::Handle, {}, {}, {}, {}, "engine.Behaviour"};
  renderer.methods = {{"MaterialCount", {}, [](ScriptArgs a) -> ScriptResult {
                         return {static_cast<double>(ComponentArg<engine::Renderer>(a, 0, "engine.Renderer").MaterialCount())};
                       }}};
  HostTypes::Register(std::move(renderer));
}

ScriptValue Handle(engine::SceneObject* object) {
  if (!object) return {};
  return engine::script::HostHandle{kSceneObject, object->Id()};
}

engine::SceneObject& ObjectArg(ScriptArgs a, std::size_t i) {
  return static_cast<engine::SceneObject&>(engine::script::HandleArg(a, i, "engine.SceneObject"));
}

void RegisterSceneObjects() {
  HostType base{"engine.Object", HostKind::Handle, {}, {}, {}, {}, {}};
  base.methods = {{"GetInstanceID", {}, [](ScriptArgs a) -> ScriptResult {
                     return {static_cast<double>(engine::script::HandleArg(a, 0, "engine.Object").Id())};
                   }}};
  HostTypes::Register(std::move(base));

  HostType object{"engine.SceneObject", HostKind::Handle, {}, {}, {}, {}, {}};
  object.base = "engine.Object";
  object.statics = {{"Find", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                       return {Handle(engine::SceneObject::Find(TextArg(a, 0)))};
                     }},
                    {"Create", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                       return {Handle(&engine::SceneObject::Create(TextArg(a, 0)))};
                     }}};
  object.methods = {{"SetActive", {"bool"}, [](ScriptArgs a) -> ScriptResult {
                       ObjectArg(a, 0).Activate(engine::script::BoolArg(a, 1));
                       return {};
                     }},
                    {"IsActive", {}, [](ScriptArgs a) -> ScriptResult {
                       return {ObjectArg(a, 0).IsActiveInTree()};
                     }},
                    {"SendMessage", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                       ObjectArg(a, 0).SendMessage(TextArg(a, 1));
                       return {};
                     }},
                    {"GetComponent", {"lang.String"}, [](ScriptArgs a) -> ScriptResult {
                       const engine::SceneObject& o = ObjectArg(a, 0);
                       const std::string type = TextArg(a, 1);
                       for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
                         engine::Component& c = o.ComponentAt(i);
                         if (!c.IsDestroyed() && c.TypeName() == type) return {ComponentHandle(c)};
                       }
                       return {ScriptValue{}};
                     }}};
  object.fields = {{"name", [](const ScriptValue& self) -> ScriptValue { return ObjectArg({self}, 0).Name(); },
                    [](const ScriptValue& self, const ScriptValue& v) { ObjectArg({self}, 0).SetName(TextArg({v}, 0)); }}};
  HostTypes::Register(std::move(object));

  HostType component{"engine.Component", HostKind::Handle, {}, {}, {}, {}, {}};
  component.base = "engine.Object";
  component.methods = {{"TypeName", {}, [](ScriptArgs a) -> ScriptResult {
                          return {static_cast<engine::Component&>(engine::script::HandleArg(a, 0, "engine.Component")).TypeName()};
                        }}};
  component.fields = {{"sceneObject",
                       [](const ScriptValue& self) -> ScriptValue {
                         return Handle(&static_cast<engine::Component&>(engine::script::HandleArg({self}, 0, "engine.Component")).Owner());
                       },
                       nullptr}};
  HostTypes::Register(std::move(component));
  RegisterComponentTypes();
}

void RegisterTweens() {
  HostType tween{"engine.Tween", HostKind::Value, {}, {}, {}, {}, {}};
  tween.methods = {{"Stop", {}, [](ScriptArgs a) -> ScriptResult {
                      BoxArg<engine::Tween>(a, 0, "engine.Tween").Stop();
                      return {};
                    }},
                   {"IsRunning", {}, [](ScriptArgs a) -> ScriptResult {
                      return {BoxArg<engine::Tween>(a, 0, "engine.Tween").IsRunning()};
                    }}};
  HostTypes::Register(std::move(tween));

  HostType tweens{"engine.Tweens", HostKind::Static, {}, {}, {}, {}, {}};
  tweens.statics = {{"After", {"float", "engine.TweenCallback"}, [](ScriptArgs a) -> ScriptResult {
                       auto done = engine::script::AsHostCallable<void>(
                           engine::script::CallbackArg(a, 1, "engine.TweenCallback"));
                       return {engine::script::Box("engine.Tween", engine::Tweens::After(Arg(a, 0), std::move(done)))};
                     }}};
  HostTypes::Register(std::move(tweens));
}

void RegisterCallbackTypes() {
  const std::vector<CallbackType> types = {
      {"engine.Action", {}, ""},
      {"engine.Func<double,double,double>", {"number", "number"}, "number"},
      {"engine.Action<string>", {"string"}, ""},
      {"engine.Action<double>", {"number"}, ""},
      {"engine.Action<int>", {"number"}, ""},
      {"engine.Action<uint>", {"number"}, ""},
      {"engine.Action<object>", {"object"}, ""},
      {"engine.Action<bool>", {"bool"}, ""},
      {"engine.Callback", {}, ""},
      {"engine.Callback<int>", {"number"}, ""},
      {"engine.Callback<uint>", {"number"}, ""},
      {"engine.Callback<bool>", {"bool"}, ""},
      {"engine.Callback<string>", {"string"}, ""},
      {"engine.Callback<object>", {"object"}, ""},
      {"engine.TweenCallback", {}, ""},
      {"GamePlugin.OnClickHandlerParameter", {"object"}, ""},
      {"GamePlugin.OnClickHandler", {}, ""},
      {"GamePlugin.ActionParameter", {"object"}, ""},
      {"GamePlugin.OnCompleteCallBack", {}, ""},
      {"GamePlugin.ActionParameterInput", {"object", "string"}, ""},
      {"GamePlugin.AnimFinishedCallBack", {"object"}, ""},
  };
  for (const CallbackType& type : types) HostTypes::Register(type);
}

}  // namespace

void RegisterLuaHostTypes() {
  static const bool once = [] {
    RegisterVectors();
    RegisterLogAndTime();
    RegisterSceneObjects();
    RegisterTweens();
    RegisterCallbackTypes();
    return true;
  }();
  (void)once;
}

}  // namespace Launcher
