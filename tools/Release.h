// Release building blocks shared by the build-side commands and the demo:
// the server's copy of "files.ini" for a release folder, bundles packed from
// template and text files, and the enciphered Lua script bundle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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

// A script bundle (the Lua host's "luasrc") of every "*.lua" file below
// `folder`: a text asset named by the file name ("ui/login.lua" gives
// "login.lua") whose text is Base64 of the source's DES-CBC ciphertext, with
// `key` as key and IV. "main.lua" comes first, the others sorted by name.
// Throws for two files of one name, and engine::ArgumentError for a key that
// is not 8 bytes.
std::vector<std::uint8_t> PackScriptBundle(const std::filesystem::path& folder, std::string_view key);

}  // namespace release
