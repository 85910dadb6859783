// LauncherMain: the hand-over to the game — the game module and the three
// system modules read as bytes (the local store's copy first), the metadata
// supplement, the game module loaded and its entry component attached to
// the entry object, and then, whatever failed before, "StartLoadLua".
// A store file is read only when the local manifest lists it as verified,
// with `ST` 0 and the file's MD5 equal to its `SI` (GetStoreOrPackagedUrl).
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

// The local manifest: `inMemory` (the launcher's copy) once a check has read
// it, else the stored "files.ini"; none when neither can be read.
std::shared_ptr<const FileMgr> LocalManifest(const std::shared_ptr<FileMgr>& inMemory) {
  if (inMemory && inMemory->GetConfig()) return inMemory;
  auto stored = std::make_shared<FileMgr>();
  std::error_code error;
  const std::string path = FileMgr::GetLocalSavePathOfFilesIni();
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  if (!stored->InitWithString(engine::ReadWholeFile(path))) return nullptr;
  return stored;
}

// Why the store's copy `path` of `file` must not be used; none when the
// local manifest lists it as verified and its MD5 equals the listed sign.
std::optional<std::string> UnverifiedReason(const std::string& file, const std::string& path,
                                            const std::shared_ptr<FileMgr>& inMemory) {
  try {
    const std::shared_ptr<const FileMgr> manifest = LocalManifest(inMemory);
    if (!manifest) return "no local manifest can be read";
    const engine::json::NodePtr entry = manifest->GetFile("/", file);
    if (!entry) return "the local manifest does not list it";
    if (entry->Get("ST")->AsInt() != static_cast<int>(FileMgr::FileState::None)) return "not verified yet";
    const std::string md5 = FileMgr::GetMD5HashFromFile(path);
    if (md5 != entry->Get("SI")->AsString()) return "its MD5 " + md5 + " is not the listed " + entry->Get("SI")->AsString();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string("the local manifest cannot be read: ") + e.what();
  }
}

}  // namespace

std::string LauncherMain::GetLocalFileHost() { return "file:///"; }

std::string LauncherMain::GetStoreOrPackagedUrl(const std::string& file) {
  const std::string local = FileMgr::GetLocalSavePath() + "/" + file;
  const std::string packaged = FileMgr::GetPackageDataPath("BundleDB/" + file);
  std::error_code error;  // a link, a folder or a path that cannot be looked at counts as no file
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(local, error))) return packaged;
  const std::shared_ptr<FileMgr> inMemory = s_Instance ? s_Instance->localFileMgr : nullptr;
  if (const std::optional<std::string> reason = UnverifiedReason(file, local, inMemory)) {
    engine::LogWarning("LauncherMain: [" + local + "] " + *reason + ": the packaged copy is used");
    return packaged;
  }
  return GetLocalFileHost() + local;
}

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
