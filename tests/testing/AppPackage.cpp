#include "tests/testing/AppPackage.h"

#include "platform/assets/Zip.h"

namespace testing_support {

void AppPackage::Write(const std::filesystem::path& path) const { engine::WriteZipFile(path, entries_); }

}  // namespace testing_support
