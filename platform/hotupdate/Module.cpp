// Loading a game module: check the bytes, put them in an in-memory file,
// load that through its /proc/self/fd path, call the entry point, and keep
// the module for the process.
#include "platform/hotupdate/Module.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/hotupdate/SharedObjectCheck.h"

namespace engine::hotupdate {
namespace {

constexpr std::size_t kMemoryFileNameBytes = 200;  // the system allows up to 249

// Every module loaded in this process (see Module.h).
std::vector<std::shared_ptr<Module>>& Loaded() {
  static std::vector<std::shared_ptr<Module>> loaded;
  return loaded;
}

std::string Where(const std::string& name) { return ErrorText("HOTUPDATE", name, ""); }  // then the what

// A file descriptor, closed unless released.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }
  int Release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

// A new in-memory file holding `bytes`; IoError when it cannot be made.
int WriteMemoryFile(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  Descriptor file(memfd_create(name.substr(0, kMemoryFileNameBytes).c_str(), MFD_CLOEXEC));
  if (file.Get() < 0) throw IoError(Where(name) + "no in-memory file: " + std::strerror(errno));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(file.Get(), bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw IoError(Where(name) + "in-memory file not written: " + std::strerror(errno));
    done += static_cast<std::size_t>(written);
  }
  return file.Release();
}

// Loads the object in `file`, every symbol resolved now; FormatError when the loader refuses it.
void* OpenObject(const Descriptor& file, const std::string& name) {
  const std::string path = "/proc/self/fd/" + std::to_string(file.Get());
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw FormatError(Where(name) + "cannot be loaded: " + (why ? why : "unknown loader error"));
  }
  return handle;
}

// The module's entry point; FormatError (the module unloaded again) when it has none.
ModuleEntryPoint FindEntryPoint(void* handle, const std::string& name) {
  void* symbol = dlsym(handle, kModuleEntryPoint);
  if (symbol == nullptr) {
    dlclose(handle);
    throw FormatError(Where(name) + "has no entry point \"" + kModuleEntryPoint + "\"");
  }
  ModuleEntryPoint entry = nullptr;
  std::memcpy(&entry, &symbol, sizeof entry);  // an object pointer to a function pointer
  return entry;
}

}  // namespace

Module::Module(std::string name, void* handle, int descriptor)
    : name_(std::move(name)), handle_(handle), descriptor_(descriptor) {}

std::shared_ptr<Module> Module::LoadFromBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  detail::CheckSharedObject(bytes, name);
  Descriptor file(WriteMemoryFile(bytes, name));
  void* handle = OpenObject(file, name);
  const ModuleEntryPoint entry = FindEntryPoint(handle, name);
  std::shared_ptr<Module> module(new Module(name, handle, file.Release()));
  Loaded().push_back(module);  // before the entry point runs: its code may back a type already
  module->RegisterTypes(entry);
  return module;
}

void Module::RegisterTypes(ModuleEntryPoint entry) {
  ModuleTypes types;
  entry(types);
  for (const std::string& typeName : types.Names()) {
    if (const ComponentType* type = ComponentRegistry::Find(typeName)) types_.push_back(*type);
  }
}

const ComponentType* Module::FindType(std::string_view fullName) const {
  for (const ComponentType& type : types_) {
    if (type.name == fullName) return &type;
  }
  return nullptr;
}

}  // namespace engine::hotupdate
