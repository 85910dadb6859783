// The sample app and its release, built from the files under examples/:
// the app folder (start-up scene, settings, and an app package holding
// "LauncherConfig.json", an empty packaged manifest and the two loading-
// screen bundles) and the CDN tree (the remote configuration, and under
// "AssetsBundles/android/" the release's files, "gameversion.ini" and the
// server's "files.ini"). Used by `startshell demo` and the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace examples {

// The examples/ folder of the source tree.
std::filesystem::path SourceFolder();

// Writes the app folder; its launcher configuration points at `configUrl`.
void WriteSampleApp(const std::filesystem::path& appFolder, const std::string& configUrl);

// Writes the CDN tree for release `verNum`, served at `baseUrl` (no final
// "/"). `changed` adds or replaces release files (name → content), for a
// later release.
void WriteSampleCdn(const std::filesystem::path& cdnRoot, const std::string& baseUrl, std::int32_t verNum,
                    const std::map<std::string, std::string>& changed = {});

// The folder of the release's files inside the CDN tree.
std::filesystem::path ReleaseFolder(const std::filesystem::path& cdnRoot);

}  // namespace examples
