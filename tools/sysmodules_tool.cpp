// startshell-sysmodules: writes the hot-update runtime's three system module
// files, "<name>.bytes" each, into a folder (made when missing), for packing
// into an app's "BundleDB/" or a release.
//
//   startshell-sysmodules FOLDER
#include <cstdio>
#include <exception>

#include "platform/hotupdate/SystemModules.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs("usage: startshell-sysmodules FOLDER\n", stderr);
    return 2;
  }
  try {
    for (const auto& path : engine::hotupdate::WriteSystemModuleFiles(argv[1])) {
      std::printf("startshell-sysmodules: wrote %s\n", path.c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startshell-sysmodules: %s\n", e.what());
    return 1;
  }
}
