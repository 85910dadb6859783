// The system module files this runtime writes: header, then one text line.
#include "platform/hotupdate/SystemModules.h"

#include <algorithm>
#include <fstream>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine::hotupdate {
namespace {

void AppendLittleEndian16(std::vector<std::uint8_t>& bytes, std::size_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void AppendText(std::vector<std::uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw IoError(ErrorText("HOTUPDATE", path.string(), "cannot be written"));
}

}  // namespace

const std::vector<std::string>& SystemModuleNames() {
  static const std::vector<std::string> names = {"startshell.core.dll", "startshell.system.dll",
                                                 "startshell.system.extensions.dll"};
  return names;
}

bool IsSystemModuleName(const std::string& name) {
  const auto& names = SystemModuleNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::uint8_t> SystemModuleBytes(const std::string& name) {
  if (!IsSystemModuleName(name)) {
    throw ArgumentError(ErrorText("HOTUPDATE", name, "is not a system module of this runtime"));
  }
  std::vector<std::uint8_t> bytes(std::begin(kSystemModuleMagic), std::end(kSystemModuleMagic));
  AppendLittleEndian16(bytes, kSystemModuleVersion);
  AppendLittleEndian16(bytes, name.size());
  AppendText(bytes, name);
  AppendText(bytes, "startshell ahead-of-time metadata of " + name + "\n");
  return bytes;
}

std::vector<std::filesystem::path> WriteSystemModuleFiles(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw IoError(ErrorText("HOTUPDATE", folder.string(), std::string("cannot be made: ") + error.message()));
  std::vector<std::filesystem::path> written;
  for (const std::string& name : SystemModuleNames()) {
    written.push_back(folder / (name + ".bytes"));
    WriteBytes(written.back(), SystemModuleBytes(name));
  }
  return written;
}

}  // namespace engine::hotupdate
