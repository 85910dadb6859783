// LauncherMain: the hand-over to the game — the game module and the three
// system modules read as bytes (the local store's copy first), the metadata
// supplement, the game module loaded and its entry component attached to
// the entry object, and then, whatever failed before, "StartLoadLua".
// A store file is read only when the local manifest lists it as verified,
// with `ST` 0 and the file's MD5 equal to its `SI` (GetStoreOrPackagedUrl,
// LauncherMainRepair.cpp).
#include <filesystem>
#include <memory>
#include <optional>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/LoadMetadata.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/hotupdate/Module.h"
#include "platform/net/WebRequest.h"

namespace Launcher {
namespace {

constexpr const char* kGameModule = "GameDll.dll";
constexpr const char* kEntryName = "MainBehaviour";
constexpr const char* kEntryType = "GameDll.MainBehaviour";

}  // namespace

std::string LauncherMain::GetLocalFileHost() { return "file:///"; }

std::string LauncherMain::GetDllPath(const std::string& dllAbName) { return GetStoreOrPackagedUrl(dllAbName); }

engine::Routine LauncherMain::loadDllScript() {
  const float start = engine::Time::RealSecondsSinceStart();
  std::vector<std::string> names{kGameModule};
  names.insert(names.end(), LoadMetadata::AOTMetaAssemblyNames.begin(), LoadMetadata::AOTMetaAssemblyNames.end());
  for (const std::string& name : names) {
    const std::string url = GetDllPath(name + ".bytes");
    engine::Log("Load Raw From Path  " + url);
    auto request = std::make_unique<engine::WebRequest>(url);
    co_await request->Send();
    if (request->HttpFailed() || request->NetworkFailed()) {
      engine::LogError("load Raw Error!" + request->Error());
    } else {
      engine::LogWarning("load Raw End.  size:" + std::to_string(request->Bytes().size()));
      s_assetDatas[name] = request->Bytes();
    }
  }
  LoadMetadata::LoadMetadataForAOTAssembly();
  engine::LogWarning("LLLLLLLLLLLLLoad Raw  End   time=" +
                     engine::FormatNumber(engine::Time::RealSecondsSinceStart() - start));
  try {
    AttachGameEntry();
  } catch (const std::exception& e) {
    engine::LogError(std::string("Raw Load Exception:") + e.what());
  } catch (...) {  // whatever a game module throws, the Lua host still starts
    engine::LogError("Raw Load Exception:unknown failure");
  }
  s_assetDatas.clear();
  Owner().SendMessage("StartLoadLua");
}

void LauncherMain::AttachGameEntry() {
  auto bytes = s_assetDatas.find(kGameModule);
  if (bytes == s_assetDatas.end()) throw engine::NotFoundError("no bytes were read for " + std::string(kGameModule));
  const auto module = engine::hotupdate::Module::LoadFromBytes(bytes->second, kGameModule);
  const engine::ComponentType* type = module->FindType(kEntryType);
  if (!type) {
    engine::LogError("LLLLLLLLLLLLLoad Raw Class " + std::string(kEntryName) + " Fail ");
  } else {
    engine::Log("LLLLLLLLLLLLLoad Raw Class " + std::string(kEntryName) + " OK ");
  }
  if (!s_MainBhvObj) s_MainBhvObj = &engine::SceneObject::Create(kEntryName);
  s_MainBhvObj->Activate(true);
  s_MainBhvObj->SetName(kEntryName);
  if (!type) throw engine::NotFoundError(std::string(kGameModule) + " has no type " + kEntryType);
  s_MainBhvObj->AttachComponent(type->make());
}

}  // namespace Launcher
