// startshell-bundle: packs template and text files into a bundle ("*.orbel").
//
//   startshell-bundle OUTPUT FILE...
//
// A "*.json" file is an object template named by its stem; any other file is
// a text asset named by its file name. The first file is the first asset,
// the one a loading-screen bundle instantiates. OUTPUT is replaced only once
// fully written.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/Release.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: startshell-bundle OUTPUT FILE...\n", stderr);
    return 2;
  }
  try {
    const std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    const std::vector<std::uint8_t> bytes = release::PackBundleFiles(files);
    release::WriteReplacing(argv[1], std::string(bytes.begin(), bytes.end()));
    std::printf("startshell-bundle: wrote %s (%zu assets, %zu bytes)\n", argv[1], files.size(), bytes.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startshell-bundle: %s\n", e.what());
    return 1;
  }
}
