// The C side of the binding: the functions Lua calls. Each one raises Lua
// errors only after every C++ object of its work is gone: the C++ part runs in
// a noexcept helper that leaves its results in the VmCore, and the Lua part
// copies them onto the Lua stack before anything may raise.
#include "platform/script/VmCore.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/engine/Log.h"

namespace engine::script::detail {
namespace {

enum class Search { NotMine, Found, Failed };

const std::string_view& ViewArgument(lua_State* L) {
  return *static_cast<const std::string_view*>(lua_touserdata(L, 1));
}

std::string_view ViewAt(lua_State* L, int index) {
  std::size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return text ? std::string_view(text, size) : std::string_view();
}

int RaiseText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  return lua_error(L);
}

void LogLine(std::string_view line) noexcept {
  try {
    engine::Log(line);
  } catch (...) {
    // print must not fail because the log could not take a line
  }
}

// Lua's print, but into the engine log: the arguments as tostring gives them, tab-separated.
int Print(lua_State* L) {
  const int count = lua_gettop(L);
  luaL_Buffer line;
  luaL_buffinit(L, &line);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) luaL_addchar(&line, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&line);
  }
  luaL_pushresult(&line);
  LogLine(ViewAt(L, -1));
  return 0;
}

Search Fail(VmCore& core, const char* name, const char* why) noexcept {
  try {
    core.moduleError = "error loading module '" + std::string(name) + "': " + why;
  } catch (...) {
    core.moduleError.clear();
  }
  return Search::Failed;
}

// Asks the host loaders in order; the first source found goes to the VmCore.
Search FindModule(VmCore& core, const char* name) noexcept {
  try {
    for (std::size_t i = 0; i < core.loaders.size(); ++i) {
      const LuaVm::Loader loader = core.loaders[i];  // a copy: a loader may add loaders
      std::string moduleName = name;
      std::optional<std::string> source = loader(moduleName);
      if (!source) continue;
      core.moduleChunkName = "=" + moduleName;
      core.moduleSource = std::move(*source);
      return Search::Found;
    }
    return Search::NotMine;
  } catch (const std::exception& error) {
    return Fail(core, name, error.what());
  } catch (...) {
    return Fail(core, name, "unknown exception");
  }
}

// Pushes the found module's chunk name and source as Lua strings. They leave
// the VmCore first: a collection step while Lua copies them may run a
// finaliser that requires another module.
void PushFoundModule(lua_State* L, VmCore& core) {
  const std::string name = std::move(core.moduleChunkName);
  const std::string source = std::move(core.moduleSource);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushlstring(L, source.data(), source.size());
}

// Compiles the found module from Lua-owned copies; returns it and its name.
int LoadFoundModule(lua_State* L, VmCore& core) {
  PushFoundModule(L, core);
  const std::string_view source = ViewAt(L, -1);
  if (luaL_loadbufferx(L, source.data(), source.size(), lua_tostring(L, -2), "t") != LUA_OK) {
    return lua_error(L);
  }
  lua_pushstring(L, lua_tostring(L, -3) + 1);
  return 2;
}

// The searcher ahead of Lua's own: the host loaders' module, or why there is none.
int Searcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  VmCore& core = CoreOf(L);
  switch (FindModule(core, name)) {
    case Search::Found: return LoadFoundModule(L, core);
    case Search::Failed: return RaiseText(L, core.moduleError);
    case Search::NotMine: break;
  }
  lua_pushfstring(L, "no module '%s' from the host loaders", name);
  return 1;
}

void InsertSearcher(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i >= 1; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushcfunction(L, Searcher);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 2);
}

// Leaves the error object at index 1 as a message string on top, as lua.c does.
void PushErrorText(lua_State* L) {
  if (lua_isstring(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return;
  lua_settop(L, 1);
  lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
}

void RecordError(VmCore& core, std::string_view message, std::string_view traceback) noexcept {
  try {
    core.errorMessage = message;
    core.errorTraceback = traceback;
  } catch (...) {
    core.errorTraceback.clear();
  }
}

void AddWarningPiece(VmCore& core, const char* piece, bool more) noexcept {
  try {
    core.warning += piece;
    if (more) return;
    // Lua reports a failing finaliser as the warning "error in __gc ...".
    if (core.warning.starts_with("error in ")) core.closeFailures.push_back(core.warning);
    core.warning.clear();
  } catch (...) {
    core.warning.clear();
  }
}

}  // namespace

int OpenEntry(lua_State* L) {
  luaL_openlibs(L);
  lua_register(L, "print", Print);
  InsertSearcher(L);
  return 0;
}

int GlobalFunctionEntry(lua_State* L) {
  const std::string_view& name = ViewArgument(L);
  lua_pushglobaltable(L);
  lua_pushlstring(L, name.data(), name.size());
  lua_gettable(L, -2);
  if (!lua_isfunction(L, -1)) return 0;
  lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
  return 1;
}

int PushStringEntry(lua_State* L) {
  const std::string_view& text = ViewArgument(L);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int StepEntry(lua_State* L) {
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}

int MessageHandler(lua_State* L) {
  PushErrorText(L);
  luaL_traceback(L, L, nullptr, 1);
  RecordError(CoreOf(L), ViewAt(L, -2), ViewAt(L, -1));
  lua_pop(L, 1);
  return 1;
}

void CollectCloseWarning(void* data, const char* piece, int more) {
  AddWarningPiece(*static_cast<VmCore*>(data), piece, more != 0);
}

}  // namespace engine::script::detail
