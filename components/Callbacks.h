// The kit's callback types. Each is a multicast callable that returns
// nothing; an empty one does nothing when invoked. They are distinct types
// (not aliases) so that the game code and the script binding can tell them
// apart. Besides these, components take the two plain kinds
// engine::Callback<> and engine::Callback<double>.
#pragma once

#include <any>
#include <string>

#include "platform/engine/Callback.h"
#include "platform/engine/SceneObject.h"

namespace GamePlugin {

#define STARTSHELL_KIT_CALLBACK(Name, ...)                       \
  struct Name : engine::Callback<__VA_ARGS__> {                  \
    Name() : engine::Callback<__VA_ARGS__>(#Name) {}             \
  }

// trans: a transform.
STARTSHELL_KIT_CALLBACK(ComponentUpdateFun, engine::Transform&);
STARTSHELL_KIT_CALLBACK(OnCompleteCallBack);
// arg: any object.
STARTSHELL_KIT_CALLBACK(ComplLabelAction, const std::any&);
STARTSHELL_KIT_CALLBACK(OnClickHandler);
// go: a scene object (nullptr for none).
STARTSHELL_KIT_CALLBACK(OnClickHandlerParameter, engine::SceneObject*);
// go: any object.
STARTSHELL_KIT_CALLBACK(ActionParameter, const std::any&);
// go: any object, outStr: a text.
STARTSHELL_KIT_CALLBACK(ActionParameterInput, const std::any&, const std::string&);
STARTSHELL_KIT_CALLBACK(OnDrawLineOverText);
// trans: a transform.
STARTSHELL_KIT_CALLBACK(AnimFinishedCallBack, engine::Transform&);

#undef STARTSHELL_KIT_CALLBACK

}  // namespace GamePlugin
