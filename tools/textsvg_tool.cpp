// startshell-textsvg: writes a text's final triangles as an SVG picture.
//
//   startshell-textsvg [--size N] [--arc] [--outline M] <text> <out.svg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/TextSvg.h"

namespace {

constexpr const char* kUsage = "usage: startshell-textsvg [--size N] [--arc] [--outline M] <text> <out.svg>\n";

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
  tools::TextSvgOptions options;
  std::string out;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    double number = 0;
    if (a == "--arc") {
      options.arc = true;
    } else if ((a == "--size" || a == "--outline") && i + 1 < argc && ParseNumber(argv[i + 1], number)) {
      if (a == "--size") options.fontSize = static_cast<int>(number);
      if (a == "--outline") options.outlineSize = static_cast<float>(number);
      ++i;
    } else if (positional == 0) {
      options.text = a;
      ++positional;
    } else if (positional == 1) {
      out = a;
      ++positional;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (positional != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << tools::TrianglesToSvg(tools::BuildTextMesh(options));
  if (!file.flush()) {
    std::fprintf(stderr, "startshell-textsvg: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
