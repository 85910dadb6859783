// Small file helpers of the engine layer.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The whole file as bytes in a text; IoError naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace engine
