// The hot-update runtime's three system modules: their file names, in the
// order core library, system library, core extensions library, and their
// bytes, which the build packs into an app and SupplementMetadata reads.
// A system module file is, in order (integers little-endian):
//   8 bytes  magic "SSYSMETA"
//   2 bytes  format version (this runtime writes and reads 1)
//   2 bytes  name length N (1 or more)
//   N bytes  the module's file name, one of SystemModuleNames()
//   the rest the module's metadata (this runtime's own files carry one text line)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::hotupdate {

// "SSYSMETA" and the format version of the system module files.
inline constexpr char kSystemModuleMagic[8] = {'S', 'S', 'Y', 'S', 'M', 'E', 'T', 'A'};
inline constexpr std::uint16_t kSystemModuleVersion = 1;

// "startshell.core.dll", "startshell.system.dll", "startshell.system.extensions.dll".
const std::vector<std::string>& SystemModuleNames();

// Whether `name` is among SystemModuleNames().
bool IsSystemModuleName(const std::string& name);

// The bytes of the system module file `name`; ArgumentError for a name that
// is not among SystemModuleNames().
std::vector<std::uint8_t> SystemModuleBytes(const std::string& name);

// Writes "<name>.bytes" into `folder` (made when missing) for each system
// module, in order, and returns the paths written; IoError when a file cannot
// be written.
std::vector<std::filesystem::path> WriteSystemModuleFiles(const std::filesystem::path& folder);

}  // namespace engine::hotupdate
