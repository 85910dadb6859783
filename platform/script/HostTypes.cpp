// The host type registry and the member functions' argument helpers.
#include "platform/script/HostTypes.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>
#include <mutex>
#include <set>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Log.h"
#include "platform/script/Export.h"
#include "platform/script/LuaCallback.h"

namespace engine::script {
namespace {

// Shared, so that a VM's export keeps the members it exported when a type
// is registered again.
std::map<std::string, std::shared_ptr<const HostType>, std::less<>>& Types() {
  // A local static is built on first use, so a Register call made during static initialisation in
  // another source file finds the map ready.
  static std::map<std::string, std::shared_ptr<const HostType>, std::less<>> types;
  return types;
}

std::map<std::string, CallbackType, std::less<>>& Callbacks() {
  static std::map<std::string, CallbackType, std::less<>> callbacks;
  return callbacks;
}

// What a value is, for a mismatch: nil, boolean, number, string, function,
// or a host value's type name.
std::string_view KindOf(const ScriptValue& v) {
  return std::visit(Overloaded{
                        [](const std::monostate&) { return std::string_view("nil"); },
                        [](bool) { return std::string_view("boolean"); },
                        [](double) { return std::string_view("number"); },
                        [](const std::string&) { return std::string_view("string"); },
                        [](const HostHandle& h) { return std::string_view(h.type.Text()); },
                        [](const HostBox& b) { return std::string_view(b.type.Text()); },
                        [](const std::shared_ptr<HostFunction>&) { return std::string_view("function"); },
                        [](const std::shared_ptr<LuaCallback>&) { return std::string_view("function"); },
                    },
                    v);
}

// Every name made so far; never shrinks, so a name's text stays where it is.
std::set<std::string, std::less<>>& Names() {
  // Never deleted, so a TypeName used while statics are being destroyed at exit still points at
  // live text.
  static auto* names = new std::set<std::string, std::less<>>{std::string()};
  return *names;
}

}  // namespace

TypeName::TypeName() : TypeName(std::string_view()) {}

TypeName::TypeName(std::string_view text) {
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = Names().find(text);
  if (it == Names().end()) it = Names().emplace(text).first;
  // Set nodes do not move on insertion, so the address stays good after the lock is released.
  // Equal texts get the same address, which lets ExportState::byName use the pointer as its key.
  text_ = &*it;
}

namespace detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer each block goes back to operator delete, since a block kept for reuse
// would hide a use after free.
constexpr bool kKeepBoxBlocks = false;
#else
constexpr bool kKeepBoxBlocks = true;
#endif
constexpr std::size_t kMostKeptBlocks = 4096;

// The blocks this thread keeps, listed through their first bytes.
struct KeptBlocks {
  // Written into the unused block itself, so keeping a block takes no further memory.
  struct Link {
    Link* next;
  };
  Link* first = nullptr;
  std::size_t count = 0;
  ~KeptBlocks() {
    while (first) ::operator delete(std::exchange(first, first->next));
  }
};
// One list per thread needs no lock. A block given back on another thread than the one that took
// it joins the giving thread's list.
thread_local KeptBlocks kept;

}  // namespace

void* TakeBoxBlock(std::size_t size) {
  // Small sizes are rounded up to kBoxBlock, so a kept block fits a later request of another small
  // size. Larger requests bypass the list here and in GiveBoxBlock.
  if (!kKeepBoxBlocks || size > kBoxBlock || !kept.first) return ::operator new(std::max(size, kBoxBlock));
  --kept.count;
  return std::exchange(kept.first, kept.first->next);
}

// The object in the block must already be destroyed, as its first bytes are overwritten. `size` is
// the size asked of TakeBoxBlock: it decides whether the block may join the list. With 4096 blocks
// kept, the next one is freed.
void GiveBoxBlock(void* block, std::size_t size) noexcept {
  if (!kKeepBoxBlocks || size > kBoxBlock || kept.count >= kMostKeptBlocks) {
    ::operator delete(block);
    return;
  }
  kept.first = new (block) KeptBlocks::Link{kept.first};
  ++kept.count;
}

}  // namespace detail

void ThrowMismatch(ScriptArgs args, std::size_t index, std::string_view expected) {
  // The index counts from 0 and the message from 1: a missing second argument (index 1) reads
  // "argument 2: number expected, got nil".
  const std::string_view got = index < args.size() ? KindOf(args[index]) : std::string_view("nil");
  throw ArgumentMismatch("LUA: argument " + std::to_string(index + 1) + ": " + std::string(expected) + " expected, got " +
                         std::string(got));
}

void HostTypes::Register(HostType type) {
  // Copied out first, because `type` is moved from in the same call that needs the key.
  std::string name = type.fullName;
  Types().insert_or_assign(std::move(name), std::make_shared<const HostType>(std::move(type)));
}

void HostTypes::Register(CallbackType type) {
  std::string name = type.fullName;
  Callbacks().insert_or_assign(std::move(name), std::move(type));
}

std::shared_ptr<const HostType> HostTypes::Find(std::string_view fullName) {
  auto it = Types().find(fullName);
  return it == Types().end() ? nullptr : it->second;
}

const CallbackType* HostTypes::FindCallback(std::string_view fullName) {
  auto it = Callbacks().find(fullName);
  // Points into the map: registering the same name again assigns over this element, so a held
  // pointer then sees the new contents.
  return it == Callbacks().end() ? nullptr : &it->second;
}

bool HostTypes::IsA(std::string_view type, std::string_view ancestor) {
  if (type == ancestor) return true;
  const auto& types = Types();
  std::string_view name = type;
  for (int depth = 0; depth < kMaxBaseDepth && !name.empty(); ++depth) {  // bounded: a base cycle ends here
    if (name == ancestor) return true;
    const auto found = types.find(name);
    // An unregistered type or an empty base leaves the name empty and ends the walk. With C based
    // on B and B on A, IsA("C", "A") compares C, B, then A and returns true.
    name = found == types.end() ? std::string_view() : std::string_view(found->second->base);
  }
  // A name is left over only when the depth limit ended the loop.
  if (!name.empty()) WarnBaseChainCut(type);
  return false;
}

void WarnBaseChainCut(std::string_view type) {
  // The initialiser of a local static runs once, even with several threads; the comma expression
  // gives it a value after logging.
  [[maybe_unused]] static const bool warned =
      (LogWarning(ErrorText("LUA", type,
                            "bases followed " + std::to_string(kMaxBaseDepth) +
                                " deep and no further (a cycle, or a longer chain)")),
       true);
}

double NumberArg(ScriptArgs args, std::size_t index) {
  // Matches the exact alternative without converting: the string "5" is a mismatch, so an overload
  // taking a string can still be chosen.
  const double* d = index < args.size() ? std::get_if<double>(&args[index]) : nullptr;
  if (!d) ThrowMismatch(args, index, "number");
  return *d;
}

std::string TextArg(ScriptArgs args, std::size_t index) {
  const std::string* s = index < args.size() ? std::get_if<std::string>(&args[index]) : nullptr;
  if (!s) ThrowMismatch(args, index, "string");
  return *s;
}

bool BoolArg(ScriptArgs args, std::size_t index) {
  const bool* b = index < args.size() ? std::get_if<bool>(&args[index]) : nullptr;
  if (!b) ThrowMismatch(args, index, "boolean");
  return *b;
}

Object& HandleArg(ScriptArgs args, std::size_t index, std::string_view type) {
  const HostHandle* h = index < args.size() ? std::get_if<HostHandle>(&args[index]) : nullptr;
  if (!h || !HostTypes::IsA(h->type.Text(), type)) ThrowMismatch(args, index, type);
  Object* target = Object::Lookup(h->id);
  // Not an ArgumentMismatch: the type did fit, so this is an error of the call and no reason to
  // try the next overload.
  if (!target) throw ArgumentError("LUA: the " + std::string(type) + " of argument " + std::to_string(index + 1) + " was destroyed");
  return *target;
}

std::shared_ptr<LuaCallback> CallbackArg(ScriptArgs args, std::size_t index, std::string_view type) {
  const auto* cb = index < args.size() ? std::get_if<std::shared_ptr<LuaCallback>>(&args[index]) : nullptr;
  if (!cb || !*cb) ThrowMismatch(args, index, "function");
  const detail::VmCore* core = (*cb)->IsCallable() ? (*cb)->Vm() : nullptr;
  if (!core || !detail::IsCallbackExported(*core, type)) {
    throw ArgumentError("LUA: a Lua function cannot stand for " + std::string(type) + ": that callback type is not exported");
  }
  // A new callback that carries the type name, copied from the untyped one that ReadValue made;
  // the argument itself stays as it was.
  return std::make_shared<LuaCallback>(std::string(type), **cb);
}

}  // namespace engine::script
