/*
 * Packs name and content pairs into a zip with libzip, building it in a ".tmp" file beside the
 * target and renaming that over the target after a successful close.
 */
#include "platform/assets/Zip.h"

#include <zip.h>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine {

void WriteZipFile(const std::filesystem::path& path, const ZipEntries& entries) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path temp = path.string() + ".tmp";
  int code = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw IoError(ErrorText("ZIP", temp.string(), "cannot create the archive"));
  for (const auto& [name, content] : entries) {
    // The final 0 leaves the bytes owned by `entries`; libzip reads them during zip_close, so they
    // must live until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // A successful add takes over the source; after a failed one it must be freed here.
      if (source) zip_source_free(source);
      zip_discard(archive);
      throw IoError(ErrorText("ZIP", path.string(), std::string("cannot add ") + name));
    }
  }
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    throw IoError(ErrorText("ZIP", path.string(), "cannot write the archive"));
  }
  std::filesystem::rename(temp, path);
}

}  // namespace engine
