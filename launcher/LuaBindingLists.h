// The Lua binding lists: which host types scripts may use (LuaCallHost),
// which callback types scripts may implement and the host may call them
// through (HostCallLua), and which members stay out (BlackList). Each list
// keeps every element in its order, also those this system has no
// counterpart of; the binding skips a name it has no registered type for.
// LuaLoader hands both classes' lists to every VM it creates.
#pragma once

#include <string>
#include <vector>

#include "platform/script/HostTypes.h"

struct ExampleGenConfig {
  static const std::vector<std::string> LuaCallHost;
  static const std::vector<std::string> HostCallLua;
  static const std::vector<engine::script::BlackListEntry> BlackList;
  static const engine::script::BindingList& List();
};

struct GameDllGenConfig {
  static const std::vector<std::string> LuaCallHost;
  static const std::vector<std::string> HostCallLua;
  static const std::vector<engine::script::BlackListEntry> BlackList;
  static const engine::script::BindingList& List();
};

namespace Launcher {

// Registers the host types and callback types that the lists' names stand
// for (once per process; again does nothing).
void RegisterLuaHostTypes();

}  // namespace Launcher
