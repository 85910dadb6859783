// AppPackage: builds an app package (a zip of assets/...) for tests:
//   AppPackage().Add("assets/BundleDB/files.ini", text).Write(path);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class AppPackage {
 public:
  AppPackage& Add(std::string entry, std::string content) {
    entries_.emplace_back(std::move(entry), std::move(content));
    return *this;
  }
  AppPackage& Add(std::string entry, const std::vector<std::uint8_t>& bytes) {
    return Add(std::move(entry), std::string(bytes.begin(), bytes.end()));
  }
  // Writes the package; throws engine::IoError when it cannot.
  void Write(const std::filesystem::path& path) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace testing_support
