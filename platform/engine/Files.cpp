#include "platform/engine/Files.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Errors.h"

namespace engine {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("FILES: [" + path.string() + "] cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw IoError("FILES: [" + path.string() + "] cannot read");
  return text.str();
}

}  // namespace engine
