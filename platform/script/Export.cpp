// The type export: tables per exported type at their path, one metatable per
// type for its instances, and one dispatcher for every member. Every entry
// point Lua calls (members, fields, host callbacks) runs its host code inside
// Guard, which turns any exception into the call's error text; values go to
// Lua by visiting their alternative (PushValue).
#include "platform/script/Export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/script/LuaCallback.h"

namespace engine::script::detail {
namespace {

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

const char kHostTag = 0;  // its address opens every host value's userdata

// What a host value's userdata holds: a ScriptValue's host alternatives only,
// so the userdata stays small (the collector's work grows with its size).
using SlotValue = std::variant<HostHandle, HostBox, std::shared_ptr<HostFunction>>;

// The userdata of a host value. Only the host writes a userdata's memory, so a
// userdata of this size that starts with the tag is one the host made,
// whatever metatable a script has given it.
struct HostSlot {
  const void* tag;
  SlotValue value;
};

HostSlot* SlotAt(lua_State* L, int index) noexcept {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(HostSlot)) return nullptr;
  auto* slot = static_cast<HostSlot*>(lua_touserdata(L, index));
  return slot->tag == &kHostTag ? slot : nullptr;
}

const char kInlineTag = 0;  // its address opens the userdata of a value held inline

// The userdata of a value held inline: the tag, its type, then its bytes.
struct InlineHeader {
  const void* tag;
  const ExportedType* type;
};
constexpr std::size_t kInlineOffset = sizeof(InlineHeader);

unsigned char* BytesOf(InlineHeader* header) { return reinterpret_cast<unsigned char*>(header) + kInlineOffset; }

InlineHeader* InlineAt(lua_State* L, int index) noexcept {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  const std::size_t size = lua_rawlen(L, index);
  if (size < kInlineOffset) return nullptr;
  auto* header = static_cast<InlineHeader*>(lua_touserdata(L, index));
  if (header->tag != &kInlineTag || size != kInlineOffset + header->type->inlineSize) return nullptr;
  return header;
}

// A copy of an inline value, for the host.
struct alignas(std::max_align_t) InlineBytes {
  unsigned char bytes[kInlineValueBytes];
};

ScriptValue CopyOut(InlineHeader& header) {
  auto copy = std::allocate_shared<InlineBytes>(BoxAllocator<InlineBytes>());
  std::memcpy(copy->bytes, BytesOf(&header), header.type->inlineSize);
  return HostBox{header.type->name, std::move(copy)};
}

// The box's value back into the inline userdata at `index`, when that is
// still one of the box's type.
void CopyBack(lua_State* L, int index, const ScriptValue& v) noexcept {
  const auto* box = std::get_if<HostBox>(&v);
  InlineHeader* header = box && box->value ? InlineAt(L, index) : nullptr;
  if (header && header->type->name == box->type) {
    std::memcpy(BytesOf(header), box->value.get(), header->type->inlineSize);
  }
}

const SlotValue* ValueAt(lua_State* L, int index) noexcept {
  const HostSlot* slot = SlotAt(L, index);
  return slot ? &slot->value : nullptr;
}

// __gc; the tag goes with the value, so a second call (or one on a forged
// value) does nothing.
int CollectValue(lua_State* L) {
  if (HostSlot* slot = SlotAt(L, 1)) {
    slot->value.~SlotValue();
    slot->tag = nullptr;
  }
  return 0;
}

// The exported type of a handle's or box's type, or nullptr when the VM did not export it.
const ExportedType* ExportedTypeOf(const VmCore& core, const TypeName& type) {
  if (!core.exports) return nullptr;
  ExportState& state = *core.exports;
  if (state.lastName != &type.Text()) {
    const auto it = state.byName.find(&type.Text());
    state.lastName = &type.Text();
    state.lastType = it == state.byName.end() ? nullptr : it->second;
  }
  return state.lastType;
}

// The registry reference of the metatable for a host callback, or LUA_NOREF.
int FunctionMetatableOf(const VmCore& core, const std::shared_ptr<HostFunction>& f) {
  return core.exports && f && core.exports->callbacks.contains(f->type) ? core.exports->functionMetatable
                                                                        : LUA_NOREF;
}

void SetMetatable(lua_State* L, int metatable) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
  if (lua_type(L, -1) == LUA_TTABLE) {
    lua_setmetatable(L, -2);
  } else {
    lua_pop(L, 1);
  }
}

void PushInline(lua_State* L, const ExportedType& type, const void* bytes) {
  void* memory = lua_newuserdatauv(L, kInlineOffset + type.inlineSize, 0);
  auto* header = new (memory) InlineHeader{&kInlineTag, &type};
  std::memcpy(BytesOf(header), bytes, type.inlineSize);
  SetMetatable(L, type.metatable);
}

// A host value's userdata: made, the value (a slot alternative) moved or
// copied in, then its metatable.
template <class A>
void PushHostValue(lua_State* L, int metatable, A&& value) {
  void* memory = lua_newuserdatauv(L, sizeof(HostSlot), 0);
  new (memory) HostSlot{&kHostTag, SlotValue(std::forward<A>(value))};
  SetMetatable(L, metatable);
}

void PushNumber(lua_State* L, double d) {
  if (std::floor(d) == d && std::fabs(d) < 9.0e15) {
    lua_pushinteger(L, static_cast<lua_Integer>(d));
  } else {
    lua_pushnumber(L, d);
  }
}

// A handle or a box of an exported type: in a slot, or inline for a type held
// inline; false (nothing pushed) when the VM did not export the type.
template <class A>
bool PushHostObject(lua_State* L, const VmCore& core, A&& value) {
  const ExportedType* type = ExportedTypeOf(core, value.type);
  if (!type) return false;
  if (type->inlineSize == 0) {
    PushHostValue(L, type->metatable, std::forward<A>(value));
    return true;
  }
  if constexpr (std::is_same_v<std::remove_cvref_t<A>, HostBox>) {
    if (value.value) {
      PushInline(L, *type, value.value.get());
      return true;
    }
  }
  return false;
}

// Pushes `v` by its alternative; nil for nil and for values of types the VM
// did not export (or a Lua function whose VM is gone).
template <class V>
void PushValue(lua_State* L, const VmCore& core, V&& v) {
  const bool pushed = std::visit(
      Overloaded{
          [](const std::monostate&) { return false; },
          [L](bool b) {
            lua_pushboolean(L, b);
            return true;
          },
          [L](double d) {
            PushNumber(L, d);
            return true;
          },
          [L](const std::string& text) {
            lua_pushlstring(L, text.data(), text.size());
            return true;
          },
          [L, &core]<class A>(A&& value)
            requires std::is_same_v<std::remove_cvref_t<A>, HostHandle> ||
                     std::is_same_v<std::remove_cvref_t<A>, HostBox>
          { return PushHostObject(L, core, std::forward<A>(value)); },
          [L, &core]<class A>(A&& f)
            requires std::is_same_v<std::remove_cvref_t<A>, std::shared_ptr<HostFunction>>
          {
            const int metatable = FunctionMetatableOf(core, f);
            if (metatable == LUA_NOREF) return false;
            PushHostValue(L, metatable, std::forward<A>(f));
            return true;
          },
          [L](const std::shared_ptr<LuaCallback>& cb) {
            if (!cb || !cb->IsCallable()) return false;
            cb->PushFunction(L);
            return true;
          },
      },
      std::forward<V>(v));
  if (!pushed) lua_pushnil(L);
}

constexpr int kInlineArguments = 8;

// One host call from Lua: its arguments, its result or its error. It lives on
// the C++ stack of the dispatching function, so no other call reaches it.
class CallFrame {
 public:
  CallFrame() = default;
  ~CallFrame() {
    for (int i = 0; i < inlineCount_; ++i) Inline()[i].~ScriptValue();
  }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  // Reads the arguments from `first` to the top of the stack.
  void ReadArguments(lua_State* L, VmCore& core, int first) {
    first_ = first;
    const int count = lua_gettop(L) - first + 1;
    if (count <= 0) return;
    if (count <= kInlineArguments) {
      for (int i = 0; i < count; ++i) {
        new (Inline() + i) ScriptValue(ReadValue(L, core, first + i));
        ++inlineCount_;
      }
      return;
    }
    more_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) more_.push_back(ReadValue(L, core, first + i));
  }
  ScriptArgs Arguments() const {
    if (!more_.empty()) return more_;
    return {Inline(), static_cast<std::size_t>(inlineCount_)};
  }
  // What the call changed in its copies of inline values goes back to their userdata.
  void CopyBack(lua_State* L) const noexcept {
    const ScriptArgs args = Arguments();
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (std::holds_alternative<HostBox>(args[i])) detail::CopyBack(L, first_ + static_cast<int>(i), args[i]);
    }
  }
  // The error "context: what", or "type.name: what" when `name` is not empty.
  void Fail(std::string_view context, std::string_view what, std::string_view name = {}) noexcept {
    try {
      error.assign(context);
      if (!name.empty()) error.append(".").append(name);
      error.append(": ").append(what);
    } catch (...) {
      error.clear();
    }
  }

  // Pushes the result and returns the number of results, or pushes the error
  // text and returns -1.
  int Push(lua_State* L, const VmCore& core) {
    if (!ok) {
      lua_pushlstring(L, error.data(), error.size());
      return -1;
    }
    if (!result.HasValue()) return 0;
    PushValue(L, core, std::move(result.Value()));
    return 1;
  }

  bool ok = false;
  ScriptResult result;
  std::string error;

 private:
  ScriptValue* Inline() { return std::launder(reinterpret_cast<ScriptValue*>(inline_)); }
  const ScriptValue* Inline() const { return std::launder(reinterpret_cast<const ScriptValue*>(inline_)); }

  alignas(ScriptValue) unsigned char inline_[kInlineArguments * sizeof(ScriptValue)];
  int inlineCount_ = 0;
  std::vector<ScriptValue> more_;
  int first_ = 1;
};

// The entry at the integer upvalue `upvalue`, or nullptr when a script put
// something else there.
template <class T>
T* EntryAt(lua_State* L, int upvalue, const std::vector<T*>& entries) {
  int isNumber = 0;
  const lua_Integer i = lua_tointegerx(L, lua_upvalueindex(upvalue), &isNumber);
  if (!isNumber || i < 0 || static_cast<std::size_t>(i) >= entries.size()) return nullptr;
  return entries[static_cast<std::size_t>(i)];
}

const ExportedMember* MemberAt(lua_State* L, const ExportState& state) {
  int isNumber = 0;
  const lua_Integer i = lua_tointegerx(L, lua_upvalueindex(1), &isNumber);
  if (!isNumber || i < 0 || static_cast<std::size_t>(i) >= state.members.size()) return nullptr;
  return state.members[static_cast<std::size_t>(i)].get();
}

// The one guard of every entry point that must not throw: runs `body` and
// turns whatever it throws into the frame's error "context[.name]: what".
template <class F>
void Guard(CallFrame& frame, std::string_view context, std::string_view name, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (const std::exception& e) {
    frame.Fail(context, e.what(), name);
  } catch (...) {
    frame.Fail(context, "unknown exception", name);
  }
}

// Calls the first overload that takes the arguments.
void RunMember(lua_State* L, VmCore& core, const ExportedMember* member, CallFrame& frame) noexcept {
  if (!member) {
    frame.Fail("LUA", "not an exported member");
    return;
  }
  Guard(frame, member->typeName, member->name, [&] {
    frame.ReadArguments(L, core, 1);
    const ScriptArgs args = frame.Arguments();
    std::string mismatch;
    for (const HostMember* overload : member->overloads) {
      try {
        frame.result = overload->call(args);
        frame.ok = true;
        return;
      } catch (const ArgumentMismatch& e) {
        mismatch = e.what();
      }
    }
    frame.Fail(member->typeName, mismatch, member->name);
  });
}

// Upvalue 1: the member's number.
int Dispatch(lua_State* L) {
  VmCore& core = CoreOf(L);
  int count = 0;
  {
    CallFrame frame;
    RunMember(L, core, MemberAt(L, *core.exports), frame);
    frame.CopyBack(L);
    count = frame.Push(L, core);
  }
  return count < 0 ? lua_error(L) : count;
}

// The field numbered at index -1 of the stack (from the look-up table), or nullptr.
const HostField* FieldAt(lua_State* L, const ExportedType& type) {
  int isNumber = 0;
  const lua_Integer i = lua_tointegerx(L, -1, &isNumber);
  if (!isNumber || i < 0 || static_cast<std::size_t>(i) >= type.fieldList.size()) return nullptr;
  return type.fieldList[static_cast<std::size_t>(i)];
}

std::string_view KeyText(lua_State* L) {
  std::size_t size = 0;
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &size) : nullptr;
  return key ? std::string_view(key, size) : std::string_view("?");
}

void RunField(lua_State* L, VmCore& core, const ExportedType& type, const HostField* field, bool set,
              CallFrame& frame) noexcept {
  Guard(frame, type.type->fullName, {}, [&] {
    if (!field || (set && !field->set)) {
      frame.Fail(type.type->fullName,
                 std::string("no ") + (set ? "writable " : "") + "field \"" + std::string(KeyText(L)) + "\"");
      return;
    }
    if (set) {
      frame.ReadArguments(L, core, 1);  // the instance, the key and the value
      const ScriptArgs args = frame.Arguments();
      field->set(args[0], args.size() > 2 ? args[2] : ScriptValue{});
    } else {
      frame.result = field->get(ReadValue(L, core, 1));
    }
    frame.ok = true;
  });
}

// The look-up table at upvalue 2 holds the methods (closures) and the fields
// (their numbers); the key's entry is left on the stack.
int LookUp(lua_State* L) {
  if (lua_type(L, lua_upvalueindex(2)) != LUA_TTABLE) {
    lua_pushnil(L);
    return LUA_TNIL;
  }
  lua_pushvalue(L, 2);
  return lua_rawget(L, lua_upvalueindex(2));
}

int FieldCall(lua_State* L, bool set) {
  VmCore& core = CoreOf(L);
  const ExportedType* type = EntryAt(L, 1, core.exports->typeList);
  if (!type) return luaL_error(L, "LUA: not an exported type");
  int count = 0;
  {
    CallFrame frame;
    RunField(L, core, *type, FieldAt(L, *type), set, frame);
    frame.CopyBack(L);
    count = frame.Push(L, core);
  }
  return count < 0 ? lua_error(L) : count;
}

// __index and __newindex; upvalues: the type's number and the look-up table.
int Index(lua_State* L) {
  const int kind = LookUp(L);
  if (kind != LUA_TNUMBER && kind != LUA_TNIL) return 1;  // a method
  return FieldCall(L, false);
}

int NewIndex(lua_State* L) {
  LookUp(L);
  return FieldCall(L, true);
}

void RunHostFunction(lua_State* L, VmCore& core, CallFrame& frame, ScriptValues& results) noexcept {
  Guard(frame, "host callback", {}, [&] {
    const SlotValue* self = ValueAt(L, 1);
    const auto* fn = self ? std::get_if<std::shared_ptr<HostFunction>>(self) : nullptr;
    if (!fn || !*fn || !(*fn)->call) {
      frame.error = "LUA: not a host callback";
      return;
    }
    const std::shared_ptr<HostFunction> kept = *fn;  // the userdata's value may be finalised meanwhile
    frame.ReadArguments(L, core, 2);
    results = kept->call(frame.Arguments());
    frame.ok = true;
  });
}

// __call of host callbacks.
int CallHostFunction(lua_State* L) {
  VmCore& core = CoreOf(L);
  int count = 0;
  {
    CallFrame frame;
    ScriptValues results;
    RunHostFunction(L, core, frame, results);
    frame.CopyBack(L);
    if (frame.ok && !lua_checkstack(L, static_cast<int>(results.size()))) {
      frame.ok = false;
      frame.Fail("host callback", "too many results");
    }
    count = frame.Push(L, core);
    if (count >= 0) {
      for (ScriptValue& v : results) PushValue(L, core, std::move(v));
      count = static_cast<int>(results.size());
    }
  }
  return count < 0 ? lua_error(L) : count;
}

void PushMember(lua_State* L, std::size_t number) {
  lua_pushinteger(L, static_cast<lua_Integer>(number));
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

// A new metatable for host values (left on the stack), its registry reference in `ref`.
void NewHostMetatable(lua_State* L, const std::string& name, bool finalised, int& ref) {
  lua_newtable(L);
  if (finalised) {
    lua_pushcfunction(L, CollectValue);
    lua_setfield(L, -2, "__gc");
  }
  lua_pushlstring(L, name.data(), name.size());
  lua_setfield(L, -2, "__name");
  // Scripts neither read nor replace it (getmetatable gives the type's name).
  lua_pushlstring(L, name.data(), name.size());
  lua_setfield(L, -2, "__metatable");
  lua_pushvalue(L, -1);
  ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

std::size_t NumberOf(const ExportState& state, const ExportedMember* member) {
  for (std::size_t i = 0; i < state.members.size(); ++i) {
    if (state.members[i].get() == member) return i;
  }
  return state.members.size();  // not reached: every method is one of the members
}

void ExportType(lua_State* L, ExportedType& exported, std::size_t typeNumber, ExportState& state) {
  const HostType& type = *exported.type;
  PushTablePath(L, type.fullName);
  for (std::size_t i = 0; i < state.members.size(); ++i) {
    const ExportedMember& member = *state.members[i];
    if (member.typeName != type.fullName) continue;
    const HostMember* first = member.overloads.front();
    if (!BelongsTo(type.constructors, first) && !BelongsTo(type.statics, first)) continue;
    PushMember(L, i);
    lua_setfield(L, -2, member.name.c_str());
  }
  lua_pop(L, 1);
  NewHostMetatable(L, type.fullName, exported.inlineSize == 0, exported.metatable);
  // The look-up table: methods as closures, fields as their numbers (a method
  // of a name hides a field of it, as before).
  lua_newtable(L);
  lua_Integer fieldNumber = 0;
  for (const auto& entry : exported.fields) {
    lua_pushinteger(L, fieldNumber++);
    lua_setfield(L, -2, entry.first.c_str());
  }
  for (auto& [name, member] : exported.methods) {
    PushMember(L, NumberOf(state, member));
    lua_setfield(L, -2, name.c_str());
  }
  const std::pair<const char*, lua_CFunction> accessors[] = {{"__index", Index}, {"__newindex", NewIndex}};
  for (const auto& [name, accessor] : accessors) {
    lua_pushinteger(L, static_cast<lua_Integer>(typeNumber));
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, accessor, 2);
    lua_setfield(L, -3, name);
  }
  lua_pop(L, 2);
}

// A derived type's instances also have its exported bases' fields and methods
// (its own of the same name come first).
void InheritBases(ExportState& state) {
  for (auto& [name, exported] : state.types) {
    std::string base = exported.type->base;
    int depth = 0;
    for (; depth < kMaxBaseDepth && !base.empty(); ++depth) {
      auto it = state.types.find(base);
      if (it == state.types.end()) break;
      exported.fields.insert(it->second.fields.begin(), it->second.fields.end());
      exported.methods.insert(it->second.methods.begin(), it->second.methods.end());
      base = it->second.type->base;
    }
    if (depth == kMaxBaseDepth && !base.empty()) WarnBaseChainCut(name);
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
  // What Lua reaches by number, and the types by their kept names.
  for (auto& [name, exported] : state->types) {
    state->typeList.push_back(&exported);
    exported.name = TypeName(name);
    exported.inlineSize = exported.type->inlineSize <= kInlineValueBytes ? exported.type->inlineSize : 0;
    state->byName[&exported.name.Text()] = &exported;
    for (const auto& entry : exported.fields) exported.fieldList.push_back(entry.second);
  }
  return state;
}

int ExportEntry(lua_State* L) {
  auto* core = static_cast<VmCore*>(lua_touserdata(L, 1));
  ExportState& state = *core->exports;
  NewHostMetatable(L, "function", true, state.functionMetatable);
  lua_pushcfunction(L, CallHostFunction);
  lua_setfield(L, -2, "__call");
  lua_pop(L, 1);
  for (std::size_t i = 0; i < state.typeList.size(); ++i) ExportType(L, *state.typeList[i], i, state);
  return 0;
}

int PushValuesEntry(lua_State* L) {
  const auto* values = static_cast<const ScriptValues*>(lua_touserdata(L, 1));
  const VmCore& core = CoreOf(L);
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
      if (const SlotValue* v = ValueAt(L, index)) {
        return std::visit([](const auto& value) { return ScriptValue(value); }, *v);
      }
      if (InlineHeader* header = InlineAt(L, index)) return CopyOut(*header);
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
