// ModuleTypes: what a game module includes to be loadable. The runtime calls
// the module's exported C entry point (kModuleEntryPoint) once, right after
// loading it, with a ModuleTypes through which the module registers its
// component types with engine::ComponentRegistry. Header only: a module links
// against no engine library and takes the engine's symbols from the program.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"

namespace engine::hotupdate {

class ModuleTypes {
 public:
  // Registers T with the component registry under its full name
  // ("GameDll.MainBehaviour") and notes the name as one of the module's.
  template <class T>
  ComponentTypeBuilder<T> Register(std::string fullName) {
    names_.push_back(fullName);
    return ComponentRegistry::Register<T>(std::move(fullName));
  }
  // The full names registered so far, in order.
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// The entry point's symbol name and type.
inline constexpr char kModuleEntryPoint[] = "startshell_register_module_types";
using ModuleEntryPoint = void (*)(ModuleTypes& types);

}  // namespace engine::hotupdate

// Defined once by each game module (exported, C linkage); what it throws
// passes to the caller of Module::LoadFromBytes.
extern "C" void startshell_register_module_types(engine::hotupdate::ModuleTypes& types);
