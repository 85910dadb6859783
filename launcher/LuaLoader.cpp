// The Lua host: the loading routine, the module loader and its name rules,
// the deciphering of modules, and calls into the scripts by name.
#include "launcher/LuaLoader.h"

#include <algorithm>

#include "launcher/LauncherMain.h"
#include "launcher/LuaBindingLists.h"
#include "launcher/ScriptKey.h"
#include "launcher/ScriptTexts.h"
#include "platform/assets/Bundle.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/net/DownloadObject.h"
#include "platform/script/LuaVm.h"

namespace {

// The loader's name rule: backslashes count as "/", and only the last part names the asset.
std::string LastPart(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

const std::string LuaLoader::KEY_64(Launcher::kScriptKey);
const std::string LuaLoader::IV_64(Launcher::kScriptKey);

LuaLoader::LuaLoader() = default;
LuaLoader::~LuaLoader() = default;

const engine::ReceiverTable& LuaLoader::Receivers() const {
  using OneArgument = void (LuaLoader::*)(const std::string&);
  static const auto table = engine::ReceiverTable()
                                .Receive("StartLoadLua", &LuaLoader::StartLoadLua)
                                .Receive("OnCallLuaFun", static_cast<OneArgument>(&LuaLoader::OnCallLuaFun))
                                .Receive("OnCallLuaFunWithArg", &LuaLoader::OnCallLuaFunWithArg);
  return table;
}

// ---- loading -------------------------------------------------------------------

// A request from inside the held machine's own code (or while any call into it
// runs) waits until the outermost call returns; requests made by the closing
// machine's finalisers are the replacement already under way.
void LuaLoader::StartLoadLua() {
  if (m_Replacing) return;
  if (luaenv && luaenv->IsRunning()) {
    if (!m_ReplacePending) {
      m_ReplacePending = true;
      luaenv->WhenIdle([this] {
        m_ReplacePending = false;
        StartLoadLua();
      });
    }
    return;
  }
  StopAllRoutines();  // an earlier loading routine belongs to the machine being replaced
  ++m_Generation;
  m_MainRan = false;
  m_ReplacePending = false;
  m_Replacing = true;
  luaenv.reset();  // closes it: its finalisers run now
  m_Replacing = false;
  luaenv = std::make_unique<engine::script::LuaVm>();
  Launcher::RegisterLuaHostTypes();
  luaenv->ExportTypes({&ExampleGenConfig::List(), &GameDllGenConfig::List()});
  m_Bundle.reset();
  m_BundleBytes.clear();
  StartRoutine(LoadLuaInOneFileCoroutine(luaenv.get(), m_Generation));
}

std::string LuaLoader::GetLuaPath(const std::string& name) {
  return Launcher::LauncherMain::GetStoreOrPackagedUrl(name + ".orbel");
}

engine::Routine LuaLoader::LoadLuaInOneFileCoroutine(engine::script::LuaVm* vm, std::uint64_t generation) {
  m_LuaPath = GetLuaPath("luasrc");
  engine::Log("[LUA] LoadLuaInOneFileCoroutine() Load File ==== " + m_LuaPath);
  auto download = std::make_shared<engine::DownloadObject>(m_LuaPath);
  co_await download;
  if (m_Generation != generation) co_return;  // a later "StartLoadLua" replaced this machine
  if (!download->Error().empty()) {
    engine::LogError("[LUA] LoadLuaInOneFileCoroutine() 加载失败! ==== " + m_LuaPath + "  ===: " + download->Error());
    co_return;
  }
  m_BundleBytes = download->Bytes();
  download.reset();
  vm->AddLoader([this](std::string& name) { return LoadModule(name); });
  vm->DoString("require('main')", "chunk");
  if (m_Generation == generation) m_MainRan = true;  // main may have asked for a new machine
}

std::optional<std::string> LuaLoader::LoadModule(std::string& name) {
  name = LastPart(std::move(name));
  if (!m_Bundle) m_Bundle = engine::Bundle::FromBytes(m_BundleBytes, "luasrc.orbel");
  const std::string asset = name + ".lua";
  if (!m_Bundle->HasAsset(asset)) {
    engine::LogError(" Error!! LoadLuaInOneFileCoroutine load failed [" + m_LuaPath + "] => [" + name + "]");
    return std::string();
  }
  std::optional<std::string> source = Decode(m_Bundle->LoadText(asset).text);
  if (!source) throw engine::FormatError("[LUA] module " + name + ": its text is not Base64");
  return source;
}

std::optional<std::string> LuaLoader::Decode(const std::string& data) {
  return Launcher::DecodeModuleText(data, KEY_64, IV_64);
}

// ---- calls into the scripts ----------------------------------------------------------

engine::script::LuaVm* LuaLoader::CallableVm(const std::string& fun) {
  if (!luaenv) {
    engine::LogError("[LUA] HAS NOT STARTLOAD");
    return nullptr;
  }
  if (!luaenv->GetGlobalFunction(fun)) {
    engine::LogWarning("[LUA] Fun Is Not Found " + fun);
    return nullptr;
  }
  return luaenv.get();
}

void LuaLoader::OnCallLuaFun(const std::string& fun) {
  engine::Log("[LUA] OnCallLuaFun " + fun);
  if (engine::script::LuaVm* vm = CallableVm(fun)) vm->Call(*vm->GetGlobalFunction(fun));
}

void LuaLoader::OnCallLuaFun(const std::string& fun, const std::string& arg) {
  engine::Log("[LUA] OnCallLuaFun " + fun + " WIth Arg " + arg);
  if (engine::script::LuaVm* vm = CallableVm(fun)) vm->Call(*vm->GetGlobalFunction(fun), arg);
}

void LuaLoader::OnCallLuaFunWithArg(const std::string& js) {
  const Launcher::ScriptCall call = Launcher::ReadScriptCall(js);
  if (engine::script::LuaVm* vm = CallableVm(call.fun)) vm->Call(*vm->GetGlobalFunction(call.fun), call.arg);
}

// ---- the per-frame step and the end -----------------------------------------------------

void LuaLoader::Frame() {
  if (luaenv) luaenv->Tick();
}

void LuaLoader::Destroyed() {
  if (!luaenv) return;
  engine::Log(" --- LuaLoader.Destroyed  Call Lua Dispose");
  try {
    luaenv->Dispose();
  } catch (const std::exception& e) {
    engine::LogError(std::string("[LUA] LuaLoader.Destroyed Dispose Error:") + e.what());
  }
}
