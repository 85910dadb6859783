// LuaLoader: runs the game's Lua scripts. On "StartLoadLua" it creates a Lua
// virtual machine, fetches the script bundle "luasrc" (the local store's
// copy first), installs a module loader that reads and deciphers each module
// from the bundle on demand, and runs "require('main')". From then on it
// ticks the machine every frame, and other components call global Lua
// functions through it by named message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace engine {
class Bundle;
namespace script {
class LuaVm;
}
}  // namespace engine

class LuaLoader : public engine::Behaviour {
 public:
  LuaLoader();
  ~LuaLoader() override;

  const engine::ReceiverTable& Receivers() const override;

  // Creates a new machine (replacing the held one), exports the binding
  // lists' types to it and starts loading "main". Asked while a call into the
  // held machine runs, it does so once the outermost call has returned.
  void StartLoadLua();
  // Calls the global function `fun` with no argument.
  void OnCallLuaFun(const std::string& fun);
  // Calls the global function `fun` with one string argument.
  void OnCallLuaFun(const std::string& fun, const std::string& arg);
  // Calls the function named by "fun" of the call text {'fun':...,'arg':...} with "arg".
  void OnCallLuaFunWithArg(const std::string& js);
  // A module's asset text to its Lua source; nothing when it is not Base64.
  // A ciphertext that does not decipher throws engine::FormatError.
  static std::optional<std::string> Decode(const std::string& data);

  bool HasVm() const { return luaenv != nullptr; }
  // True once "require('main')" of the held machine returned.
  bool MainRan() const { return luaenv != nullptr && m_MainRan; }

 protected:
  void Frame() override;
  void Destroyed() override;

 private:
  engine::Routine LoadLuaInOneFileCoroutine(engine::script::LuaVm* vm, std::uint64_t generation);
  static std::string GetLuaPath(const std::string& name);
  std::optional<std::string> LoadModule(std::string& name);
  engine::script::LuaVm* CallableVm(const std::string& fun);

  std::unique_ptr<engine::script::LuaVm> luaenv;
  static const std::string KEY_64;  // the build's script key
  static const std::string IV_64;   // the same text as KEY_64
  std::string m_LuaPath;                    // the script bundle's location, for messages
  std::vector<std::uint8_t> m_BundleBytes;  // the fetched bundle, opened by the first module request
  std::shared_ptr<engine::Bundle> m_Bundle;
  bool m_MainRan = false;
  std::uint64_t m_Generation = 0;  // counts the machines made; a loading routine belongs to one
  bool m_ReplacePending = false;   // a "StartLoadLua" waits for the held machine's calls to return
  bool m_Replacing = false;        // the held machine is closing for a new one
};
