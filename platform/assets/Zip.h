// Writing zip archives (an app package is a zip of assets/...).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, content

// Writes `entries` as a zip archive at `path`, replacing it only once the
// archive is whole; throws IoError naming the file when it cannot.
void WriteZipFile(const std::filesystem::path& path, const ZipEntries& entries);

}  // namespace engine
