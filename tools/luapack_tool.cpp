// startshell-luapack: packs a folder of Lua scripts into the script bundle
// ("luasrc.orbel" of the Lua host), each module enciphered.
//
//   startshell-luapack OUTPUT FOLDER [--key KEY]
//
// Every "*.lua" file below FOLDER becomes a text asset named by its file name
// ("ui/login.lua" gives "login.lua", the asset `require('ui/login')` reads),
// holding Base64 of its DES-CBC ciphertext with KEY as key and IV. KEY is 8
// ASCII characters and defaults to the build setting STARTSHELL_SCRIPT_KEY,
// the key the launcher deciphers with. OUTPUT is replaced only once fully
// written.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "launcher/ScriptKey.h"
#include "platform/assets/Bundle.h"
#include "tools/Release.h"

namespace {

constexpr char kUsage[] = "usage: startshell-luapack OUTPUT FOLDER [--key KEY]\n";

struct Options {
  std::string output;
  std::string folder;
  std::string key{Launcher::kScriptKey};
};

// Returns false when the arguments do not fit the usage.
bool ParseOptions(int argc, char** argv, Options& options) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--key" && i + 1 < argc) {
      options.key = argv[++i];
    } else if (!arg.starts_with("--") && positional < 2) {
      (positional++ == 0 ? options.output : options.folder) = arg;
    } else {
      return false;
    }
  }
  return positional == 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    const std::vector<std::uint8_t> bytes = release::PackScriptBundle(options.folder, options.key);
    const auto bundle = engine::Bundle::FromBytes(bytes, options.output);
    if (!bundle->HasAsset("main.lua")) {
      std::fprintf(stderr, "startshell-luapack: warning: no main.lua below %s\n", options.folder.c_str());
    }
    release::WriteReplacing(options.output, std::string(bytes.begin(), bytes.end()));
    std::printf("startshell-luapack: wrote %s (%zu modules, %zu bytes)\n", options.output.c_str(),
                bundle->Assets().size(), bytes.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startshell-luapack: %s\n", e.what());
    return 1;
  }
}
