// Module: a game module, a shared object loaded from bytes (an in-memory
// file, nothing written to disk), and the component types it registered.
// A loaded module is kept, mapped, for the rest of the process: its code
// backs the types it registered, which may be in use anywhere. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/hotupdate/ModuleTypes.h"

namespace engine::hotupdate {

class Module {
 public:
  // Loads a game module from its bytes and calls its entry point, which
  // registers the module's types. FormatError for bytes that are not a
  // loadable shared object of this machine (empty, garbage, truncated,
  // unresolved symbols) or that lack the entry point; IoError when no
  // in-memory file can be made. `name` names the module in messages. The
  // bytes' content is trusted once whole (the caller checks their MD5).
  static std::shared_ptr<Module> LoadFromBytes(const std::vector<std::uint8_t>& bytes, const std::string& name);

  // A type this module registered, by its full name ("GameDll.MainBehaviour");
  // nullptr when none. It stays this module's type even when a later module
  // registers the same name.
  const ComponentType* FindType(std::string_view fullName) const;
  // The name the module was loaded under.
  const std::string& Name() const { return name_; }

 private:
  Module(std::string name, void* handle, int descriptor);
  void RegisterTypes(ModuleEntryPoint entry);

  std::string name_;
  [[maybe_unused]] void* handle_;  // never closed: see the top of this file
  // The in-memory file, kept open so that its "/proc/self/fd/N" path stays
  // this module's (the loader takes a path it has loaded for that module).
  [[maybe_unused]] int descriptor_;
  std::vector<ComponentType> types_;  // copies of the module's registrations, made once at load
};

}  // namespace engine::hotupdate
