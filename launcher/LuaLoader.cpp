// The Lua host: the loading routine, the module loader and its name rules,
// the deciphering of modules, and calls into the scripts by name.
#include "launcher/LuaLoader.h"

#include <algorithm>
#include <filesystem>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/ScriptKey.h"
#include "platform/assets/Bundle.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/net/DownloadObject.h"
#include "platform/script/LuaVm.h"

namespace {

// A value of the call text as its text: a string as it stands, anything else in its JSON form.
std::string TextOf(const engine::json::NodePtr& node) {
  return node->IsString() ? node->AsString() : engine::json::Write(node);
}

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

void LuaLoader::StartLoadLua() {
  luaenv = std::make_unique<engine::script::LuaVm>();
  m_Bundle.reset();
  m_BundleBytes.clear();
  StartRoutine(LoadLuaInOneFileCoroutine(luaenv.get()));
}

std::string LuaLoader::GetLuaPath(const std::string& name) {
  const std::string file = name + ".orbel";
  const std::string local = Launcher::FileMgr::GetLocalSavePath() + "/" + file;
  if (std::filesystem::exists(local)) return Launcher::LauncherMain::GetLocalFileHost() + local;
  return Launcher::FileMgr::GetPackageDataPath("BundleDB/" + file);
}

engine::Routine LuaLoader::LoadLuaInOneFileCoroutine(engine::script::LuaVm* vm) {
  m_LuaPath = GetLuaPath("luasrc");
  engine::Log("[LUA] LoadLuaInOneFileCoroutine() Load File ==== " + m_LuaPath);
  auto download = std::make_shared<engine::DownloadObject>(m_LuaPath);
  co_await download;
  if (luaenv.get() != vm) co_return;  // a later "StartLoadLua" replaced this machine
  if (!download->Error().empty()) {
    engine::LogError("[LUA] LoadLuaInOneFileCoroutine() 加载失败! ==== " + m_LuaPath + "  ===: " + download->Error());
    co_return;
  }
  m_BundleBytes = download->Bytes();
  download.reset();
  vm->AddLoader([this](std::string& name) { return LoadModule(name); });
  vm->DoString("require('main')", "chunk");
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
  const std::optional<std::string> cipher = engine::crypto::Base64Decode(data);
  if (!cipher) return std::nullopt;
  std::string plain = engine::crypto::DesCbcDecrypt(*cipher, KEY_64, IV_64);
  if (plain.starts_with("\xEF\xBB\xBF")) plain.erase(0, 3);  // a UTF-8 byte-order mark
  return plain;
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
  const engine::json::NodePtr call = engine::json::Parse(js);
  const std::string fun = TextOf(call->Get("fun"));
  const std::string arg = TextOf(call->Get("arg"));
  if (engine::script::LuaVm* vm = CallableVm(fun)) vm->Call(*vm->GetGlobalFunction(fun), arg);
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
