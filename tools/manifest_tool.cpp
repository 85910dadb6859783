// startshell-manifest: writes the server's "files.ini" for a release folder.
// It scans the folder as the launcher's build-side scan does (every file but
// "*.meta" and "files.ini", with its sub-directory, size and MD5 sign) and
// adds the given "VerNum" and "LauncherVerNum", which the server's copy holds.
//
//   startshell-manifest FOLDER --ver-num N --launcher-ver-num N [--output PATH]
//
// PATH defaults to FOLDER/files.ini; it is replaced only once fully written.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "tools/Release.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"

namespace {

struct Options {
  std::string folder;
  std::string output;
  std::optional<std::int32_t> verNum;
  std::optional<std::int32_t> launcherVerNum;
};

constexpr char kUsage[] =
    "usage: startshell-manifest FOLDER --ver-num N --launcher-ver-num N [--output PATH]\n";

std::optional<std::int32_t> ParseNumber(std::string_view text) {
  std::int32_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Returns false when the arguments do not fit the usage.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--ver-num" && hasValue) {
      options.verNum = ParseNumber(argv[++i]);
      if (!options.verNum) return false;
    } else if (arg == "--launcher-ver-num" && hasValue) {
      options.launcherVerNum = ParseNumber(argv[++i]);
      if (!options.launcherVerNum) return false;
    } else if (arg == "--output" && hasValue) {
      options.output = argv[++i];
    } else if (!arg.starts_with("--") && options.folder.empty()) {
      options.folder = arg;
    } else {
      return false;
    }
  }
  if (options.output.empty()) options.output = options.folder + "/files.ini";
  return !options.folder.empty() && options.verNum && options.launcherVerNum;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  engine::SetLogMirror(false);  // the scan logs its whole file list
  try {
    release::WriteReplacing(options.output,
                            release::ServerManifest(options.folder, *options.verNum, *options.launcherVerNum));
    std::printf("startshell-manifest: wrote %s (VerNum %d, LauncherVerNum %d)\n",
                options.output.c_str(), *options.verNum, *options.launcherVerNum);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startshell-manifest: %s\n", e.what());
    return 1;
  }
}
