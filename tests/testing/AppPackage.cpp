#include "tests/testing/AppPackage.h"

#include <zip.h>

#include <stdexcept>

namespace testing_support {

void AppPackage::Write(const std::filesystem::path& path) const {
  std::filesystem::create_directories(path.parent_path());
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw std::runtime_error("AppPackage: cannot create " + path.string());
  for (const auto& [entry, content] : entries_) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("AppPackage: cannot add " + entry);
    }
  }
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    throw std::runtime_error("AppPackage: cannot write " + path.string());
  }
}

}  // namespace testing_support
