// Fuzzes the manifest's reader and writer: any bytes that read as a manifest
// either fail to write with an engine error, or write a text that reads back
// to the same version, size and entries, and writes again byte for byte.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;
using Launcher::FileMgr;

std::string g_folder;

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(g_folder, ignored);
}

// A folder for the written manifests, in memory when the system offers one;
// removed when the run ends.
const std::string& Folder() {
  if (g_folder.empty()) {
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string pattern = (base / "fuzz_manifest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    g_folder = pattern;
    std::atexit(RemoveFolder);
    engine::SetLogMirror(false);
  }
  return g_folder;
}

// What the writer puts out of each entry: filled slots with a name.
std::vector<std::string> WrittenEntries(const FileMgr& manager) {
  std::vector<std::string> entries;
  for (const auto& entry : manager.Entries()) {
    if (engine::json::IsNull(entry) || entry->Get("NM")->IsNull()) continue;
    const std::int32_t state = entry->Get("ST")->AsInt();
    std::string text = entry->Get("NM")->AsString() + '\0' + entry->Get("SD")->AsString() + '\0' +
                       entry->Get("SI")->AsString() + '\0' + std::to_string(state) + '\0' +
                       std::to_string(entry->Get("SZ")->AsInt64());
    if (state == 1 && entry->Has("DLSI")) text += '\0' + entry->Get("DLSI")->AsString();
    entries.push_back(std::move(text));
  }
  return entries;
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    std::fclose(file);
  }
  return text;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_manifest: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/files.ini";
  FileMgr first;
  if (!first.InitWithString(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  try {
    first.FlushConfig(path);
  } catch (const engine::FormatError&) {
    return 0;  // an entry or value the writer cannot read: refused, nothing written
  } catch (const engine::NotFoundError&) {
    return 0;
  }
  const std::string written = ReadAll(path);
  FileMgr second;
  Check(second.InitWithString(written), "the written manifest does not read back");
  Check(second.GetVerNum() == first.GetVerNum(), "VerNum changed");
  Check(second.GetConfig()->Get("Size")->AsInt64() == first.GetConfig()->Get("Size")->AsInt64(),
        "Size changed");
  Check(WrittenEntries(second) == WrittenEntries(first), "the entries changed");
  Check(WrittenEntries(second).size() == second.Entries().size(), "a hole was written");
  second.FlushConfig(path);
  Check(ReadAll(path) == written, "writing again changed the text");
  return 0;
}
