// Release building blocks shared by the build-side commands and the demo:
// the server's copy of "files.ini" for a release folder, and bundles packed
// from template and text files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace release {

// The server's "files.ini" text for `folder`: the build-side scan's "Size"
// and "Files" with the given "VerNum" and "LauncherVerNum".
std::string ServerManifest(const std::filesystem::path& folder, std::int32_t verNum, std::int32_t launcherVerNum);

// Writes `text` to `path` through a temporary file beside it.
void WriteReplacing(const std::filesystem::path& path, const std::string& text);

// A bundle of `files`, in the order given: a "*.json" file is an object
// template named by its stem, any other file a text asset named by its
// file name. The first file is the bundle's first asset.
std::vector<std::uint8_t> PackBundleFiles(const std::vector<std::filesystem::path>& files);

}  // namespace release
