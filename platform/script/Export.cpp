// The type export: tables per exported type at their path, one metatable per
// type for its instances, and one dispatcher for every member.
#include "platform/script/Export.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>

#include "platform/script/LuaCallback.h"

namespace engine::script::detail {
namespace {

const char kHostValueKey = 0;  // its address marks the binding's userdata metatables
const char kExportCoreKey = 0;      // registry key of the VmCore for the export's C functions

std::string MetatableName(std::string_view type) { return "host:" + std::string(type); }

// The VmCore, once ExportEntry recorded it (before that: nullptr).
VmCore* FindCore(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kExportCoreKey);
  auto* core = static_cast<VmCore*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return core;
}

VmCore& CoreOf(lua_State* L) { return *FindCore(L); }

bool IsBlackListed(const std::vector<const BindingList*>& lists, const std::string& type, const HostMember& m) {
  for (const BindingList* list : lists) {
    for (const BlackListEntry& e : list->blackList) {
      if (e.type == type && e.member == m.name && (e.parameters.empty() || e.parameters == m.parameters)) {
        return true;
      }
    }
  }
  return false;
}

bool IsFieldBlackListed(const std::vector<const BindingList*>& lists, const std::string& type,
                        const std::string& field) {
  for (const BindingList* list : lists) {
    for (const BlackListEntry& e : list->blackList) {
      if (e.type == type && e.member == field && e.parameters.empty()) return true;
    }
  }
  return false;
}

// The overloads of `members` named `name` that no entry excludes.
ExportedMember* AddMember(ExportState& state, const std::vector<const BindingList*>& lists, const HostType& type,
                          const std::vector<HostMember>& members, const std::string& name) {
  auto member = std::make_unique<ExportedMember>();
  member->typeName = type.fullName;
  member->name = name;
  for (const HostMember& m : members) {
    if (m.name == name && !IsBlackListed(lists, type.fullName, m)) member->overloads.push_back(&m);
  }
  if (member->overloads.empty()) return nullptr;
  state.members.push_back(std::move(member));
  return state.members.back().get();
}

// Lua side ---------------------------------------------------------------------

ScriptValue* ValueAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  lua_rawgetp(L, -1, &kHostValueKey);
  const bool ours = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return ours ? static_cast<ScriptValue*>(lua_touserdata(L, index)) : nullptr;
}

int CollectValue(lua_State* L) {
  if (ScriptValue* value = ValueAt(L, 1)) value->~ScriptValue();
  return 0;
}

std::string_view TypeOf(const ScriptValue& v) {
  if (const auto* h = std::get_if<HostHandle>(&v)) return h->type;
  if (const auto* b = std::get_if<HostBox>(&v)) return b->type;
  return {};
}

bool Exported(const VmCore* core, const ScriptValue& v) {
  if (!core || !core->exports) return false;
  if (const auto* f = std::get_if<std::shared_ptr<HostFunction>>(&v)) {
    return *f && core->exports->callbacks.contains((*f)->type);
  }
  return core->exports->types.contains(TypeOf(v));
}

void PushValue(lua_State* L, const VmCore* core, const ScriptValue& v) {
  switch (v.index()) {
    case 1: lua_pushboolean(L, std::get<bool>(v)); return;
    case 2: {
      const double d = std::get<double>(v);
      if (std::floor(d) == d && std::fabs(d) < 9.0e15) {
        lua_pushinteger(L, static_cast<lua_Integer>(d));
      } else {
        lua_pushnumber(L, d);
      }
      return;
    }
    case 3: lua_pushlstring(L, std::get<std::string>(v).data(), std::get<std::string>(v).size()); return;
    case 7: {
      const auto& cb = std::get<std::shared_ptr<LuaCallback>>(v);
      if (cb && cb->IsCallable()) {
        cb->PushFunction(L);
        return;
      }
      break;
    }
    case 4:
    case 5:
    case 6:
      if (Exported(core, v)) {
        void* memory = lua_newuserdatauv(L, sizeof(ScriptValue), 0);
        const std::string meta = v.index() == 6 ? MetatableName("function") : MetatableName(TypeOf(v));
        luaL_setmetatable(L, meta.c_str());
        new (memory) ScriptValue(v);
        return;
      }
      break;
    default: break;
  }
  lua_pushnil(L);  // nil, and values of types the VM did not export
}

void PushResults(lua_State* L, VmCore& core, int& count) {
  ScriptValues& results = core.exports->results;
  count = static_cast<int>(results.size());
  luaL_checkstack(L, count, "too many results");
  for (const ScriptValue& v : results) PushValue(L, &core, v);
}

void ClearResults(ExportState& state) noexcept { state.results.clear(); }

// Calls the first overload that takes the arguments; false with the error kept.
bool RunMember(lua_State* L, VmCore& core, const ExportedMember& member, int first) noexcept {
  ExportState& state = *core.exports;
  try {
    ScriptValues args;
    for (int i = first; i <= lua_gettop(L); ++i) args.push_back(ReadValue(L, core, i));
    std::string mismatch;
    for (const HostMember* overload : member.overloads) {
      try {
        state.results = overload->call(args);
        return true;
      } catch (const ArgumentMismatch& e) {
        mismatch = e.what();
      }
    }
    state.error = member.typeName + "." + member.name + ": " + mismatch;
  } catch (const std::exception& e) {
    state.error = member.typeName + "." + member.name + ": " + e.what();
  } catch (...) {
    state.error = member.typeName + "." + member.name + ": unknown exception";
  }
  return false;
}

int RaiseError(lua_State* L, VmCore& core) {
  lua_pushlstring(L, core.exports->error.data(), core.exports->error.size());
  return lua_error(L);
}

int Finish(lua_State* L, VmCore& core, bool ok) {
  if (!ok) return RaiseError(L, core);
  int count = 0;
  PushResults(L, core, count);
  ClearResults(*core.exports);
  return count;
}

// Upvalue 1: the ExportedMember.
int Dispatch(lua_State* L) {
  VmCore& core = CoreOf(L);
  const auto* member = static_cast<const ExportedMember*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Finish(L, core, RunMember(L, core, *member, 1));
}

bool RunField(lua_State* L, VmCore& core, const ExportedType& type, bool set) noexcept {
  ExportState& state = *core.exports;
  try {
    const ScriptValue self = ReadValue(L, core, 1);
    std::size_t size = 0;
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &size) : nullptr;
    const std::string name = key ? std::string(key, size) : std::string("?");
    auto it = type.fields.find(name);
    if (it == type.fields.end() || (set && !it->second->set)) {
      state.error = type.type->fullName + ": no " + (set ? "writable " : "") + "field \"" + name + "\"";
      return false;
    }
    if (set) {
      it->second->set(self, ReadValue(L, core, 3));
      state.results.clear();
    } else {
      state.results = {it->second->get(self)};
    }
    return true;
  } catch (const std::exception& e) {
    state.error = type.type->fullName + ": " + e.what();
  }
  return false;
}

// __index, upvalues: the ExportedType and the table of method closures.
int Index(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  VmCore& core = CoreOf(L);
  const auto* type = static_cast<const ExportedType*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Finish(L, core, RunField(L, core, *type, false));
}

int NewIndex(lua_State* L) {
  VmCore& core = CoreOf(L);
  const auto* type = static_cast<const ExportedType*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Finish(L, core, RunField(L, core, *type, true));
}

bool RunHostFunction(lua_State* L, VmCore& core) noexcept {
  ExportState& state = *core.exports;
  try {
    const ScriptValue* self = ValueAt(L, 1);
    const auto* fn = self ? std::get_if<std::shared_ptr<HostFunction>>(self) : nullptr;
    if (!fn || !*fn || !(*fn)->call) {
      state.error = "LUA: not a host callback";
      return false;
    }
    ScriptValues args;
    for (int i = 2; i <= lua_gettop(L); ++i) args.push_back(ReadValue(L, core, i));
    state.results = (*fn)->call(args);
    return true;
  } catch (const std::exception& e) {
    state.error = std::string("host callback: ") + e.what();
  }
  return false;
}

int CallHostFunction(lua_State* L) {
  VmCore& core = CoreOf(L);
  return Finish(L, core, RunHostFunction(L, core));
}

void PushMember(lua_State* L, ExportedMember* member) {
  lua_pushlightuserdata(L, member);
  lua_pushcclosure(L, Dispatch, 1);
}

// The table at the dotted path, made as needed; left on the stack.
void PushTablePath(lua_State* L, const std::string& path) {
  lua_pushglobaltable(L);
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t dot = path.find('.', start);
    const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (lua_getfield(L, -1, part.c_str()) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, part.c_str());
    }
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
}

bool BelongsTo(const std::vector<HostMember>& group, const HostMember* member) {
  return !group.empty() && member >= group.data() && member < group.data() + group.size();
}

void MarkHostMetatable(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_rawsetp(L, -2, &kHostValueKey);
  lua_pushcfunction(L, CollectValue);
  lua_setfield(L, -2, "__gc");
}

void ExportType(lua_State* L, ExportedType& exported, ExportState& state) {
  const HostType& type = *exported.type;
  PushTablePath(L, type.fullName);
  for (const auto& member : state.members) {
    if (member->typeName != type.fullName) continue;
    const HostMember* first = member->overloads.front();
    if (!BelongsTo(type.constructors, first) && !BelongsTo(type.statics, first)) continue;
    PushMember(L, member.get());
    lua_setfield(L, -2, member->name.c_str());
  }
  lua_pop(L, 1);
  const std::string meta = MetatableName(type.fullName);
  luaL_newmetatable(L, meta.c_str());
  MarkHostMetatable(L);
  lua_pushlightuserdata(L, &exported);
  lua_newtable(L);
  for (auto& [name, member] : exported.methods) {
    PushMember(L, member);
    lua_setfield(L, -2, name.c_str());
  }
  lua_pushcclosure(L, Index, 2);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, &exported);
  lua_pushcclosure(L, NewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushstring(L, type.fullName.c_str());
  lua_setfield(L, -2, "__name");
  lua_pop(L, 1);
}

// A derived type's instances also have its exported bases' fields and methods
// (its own of the same name come first).
void InheritBases(ExportState& state) {
  for (auto& [name, exported] : state.types) {
    std::string base = exported.type->base;
    for (int depth = 0; depth < 16 && !base.empty(); ++depth) {
      auto it = state.types.find(base);
      if (it == state.types.end()) break;
      exported.fields.insert(it->second.fields.begin(), it->second.fields.end());
      exported.methods.insert(it->second.methods.begin(), it->second.methods.end());
      base = it->second.type->base;
    }
  }
}

}  // namespace

std::shared_ptr<ExportState> PlanExport(const std::vector<const BindingList*>& lists) {
  auto state = std::make_shared<ExportState>();
  for (const BindingList* list : lists) {
    for (const std::string& name : list->hostCallLua) {
      if (HostTypes::FindCallback(name)) state->callbacks.insert(name);
    }
    for (const std::string& name : list->luaCallHost) {
      std::shared_ptr<const HostType> type = HostTypes::Find(name);
      if (!type || state->types.contains(name)) continue;  // no counterpart here: skipped
      ExportedType& exported = state->types[name];
      exported.type = type;
      for (const HostField& f : type->fields) {
        if (!IsFieldBlackListed(lists, name, f.name)) exported.fields[f.name] = &f;
      }
      std::set<std::string> seen;
      for (const auto* group : {&type->constructors, &type->statics}) {
        for (const HostMember& m : *group) {
          if (seen.insert(m.name).second) AddMember(*state, lists, *type, *group, m.name);
        }
      }
      seen.clear();
      for (const HostMember& m : type->methods) {
        if (!seen.insert(m.name).second) continue;
        if (ExportedMember* member = AddMember(*state, lists, *type, type->methods, m.name)) {
          exported.methods[m.name] = member;
        }
      }
    }
  }
  InheritBases(*state);
  return state;
}

int ExportEntry(lua_State* L) {
  auto* core = static_cast<VmCore*>(lua_touserdata(L, 1));
  lua_pushlightuserdata(L, core);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kExportCoreKey);
  luaL_newmetatable(L, MetatableName("function").c_str());
  MarkHostMetatable(L);
  lua_pushcfunction(L, CallHostFunction);
  lua_setfield(L, -2, "__call");
  lua_pop(L, 1);
  for (auto& [name, exported] : core->exports->types) ExportType(L, exported, *core->exports);
  return 0;
}

int PushValuesEntry(lua_State* L) {
  const auto* values = static_cast<const ScriptValues*>(lua_touserdata(L, 1));
  const VmCore* core = FindCore(L);
  luaL_checkstack(L, static_cast<int>(values->size()), "too many arguments");
  for (const ScriptValue& v : *values) PushValue(L, core, v);
  return static_cast<int>(values->size());
}

ScriptValue ReadValue(lua_State* L, VmCore& core, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER: return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      return std::string(text, size);
    }
    case LUA_TUSERDATA:
      if (const ScriptValue* v = ValueAt(L, index)) return *v;
      return std::monostate{};
    case LUA_TFUNCTION: {
      lua_pushvalue(L, index);
      const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
      return std::make_shared<LuaCallback>(std::string(), FunctionAccess::Make(core.self.lock(), ref));
    }
    default: return std::monostate{};
  }
}

bool IsCallbackExported(const VmCore& core, std::string_view type) {
  return core.exports && core.exports->callbacks.contains(type);
}

}  // namespace engine::script::detail
