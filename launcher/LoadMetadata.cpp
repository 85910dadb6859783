#include "launcher/LoadMetadata.h"

#include "launcher/LauncherMain.h"
#include "platform/engine/Log.h"
#include "platform/hotupdate/Metadata.h"
#include "platform/hotupdate/SystemModules.h"

namespace Launcher {

const std::vector<std::string> LoadMetadata::AOTMetaAssemblyNames = engine::hotupdate::SystemModuleNames();

void LoadMetadata::LoadMetadataForAOTAssembly() {
  engine::LogWarning("=======LoadMetadataForAOTAssembly start=======");
  const auto mode = engine::hotupdate::SupplementMode::Superset;
  for (const std::string& name : AOTMetaAssemblyNames) {
    auto it = LauncherMain::s_assetDatas.find(name);
    if (it == LauncherMain::s_assetDatas.end()) {
      engine::LogError("======= [" + name + "] == null =======");
      continue;
    }
    const engine::hotupdate::SupplementResult result = engine::hotupdate::SupplementMetadata(it->second, mode);
    const std::string detail = name + ". mode:" + engine::hotupdate::ToString(mode) +
                               " ret:" + engine::hotupdate::ToString(result);
    if (result != engine::hotupdate::SupplementResult::Ok) {
      engine::LogError("======= Error LoadMetadataForAOTAssembly:" + detail);
    } else {
      engine::LogWarning("======= LoadMetadataForAOTAssembly:" + detail);
    }
  }
  engine::LogWarning("=======LoadMetadataForAOTAssembly end =======");
}

}  // namespace Launcher
