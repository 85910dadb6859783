// LoadMetadata: supplements the hot-update runtime with the ahead-of-time
// metadata of its three system modules, read from their bytes before the
// game module loads. Only its class-level members are used.
#pragma once

#include <string>
#include <vector>

namespace Launcher {

class LoadMetadata {
 public:
  LoadMetadata() = default;

  // The system modules' file names, in order: core library, system library,
  // core extensions library.
  static const std::vector<std::string> AOTMetaAssemblyNames;
  // Supplements every name of AOTMetaAssemblyNames from LauncherMain::s_assetDatas.
  static void LoadMetadataForAOTAssembly();
};

}  // namespace Launcher
