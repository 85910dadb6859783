// Supplementing metadata: the header checks of a system module file, and the
// modules supplemented so far (name → the bytes they were supplemented from).
#include "platform/hotupdate/Metadata.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "platform/hotupdate/SystemModules.h"

namespace engine::hotupdate {
namespace {

constexpr std::size_t kMagicBytes = sizeof(kSystemModuleMagic);
constexpr std::size_t kHeaderBytes = kMagicBytes + 4;  // magic, version, name length

constexpr std::array<std::string_view, 7> kResultNames = {
    "Ok", "UnsupportedMode", "NotAModule", "UnsupportedVersion", "UnknownModule", "ContentMismatch",
    "AlreadySupplemented"};

std::map<std::string, std::vector<std::uint8_t>, std::less<>>& Supplemented() {
  static std::map<std::string, std::vector<std::uint8_t>, std::less<>> supplemented;
  return supplemented;
}

std::size_t ReadLittleEndian16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::size_t>(bytes[at]) | (static_cast<std::size_t>(bytes[at + 1]) << 8);
}

// The header's module name, or the failure code of the first check that fails.
SupplementResult ReadHeader(const std::vector<std::uint8_t>& bytes, std::string& name) {
  if (bytes.size() < kHeaderBytes || !std::equal(std::begin(kSystemModuleMagic), std::end(kSystemModuleMagic),
                                                 bytes.begin())) {
    return SupplementResult::NotAModule;
  }
  if (ReadLittleEndian16(bytes, kMagicBytes) != kSystemModuleVersion) return SupplementResult::UnsupportedVersion;
  const std::size_t nameBytes = ReadLittleEndian16(bytes, kMagicBytes + 2);
  if (nameBytes == 0 || nameBytes > bytes.size() - kHeaderBytes) return SupplementResult::NotAModule;
  const auto nameStart = bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes);
  name.assign(nameStart, nameStart + static_cast<std::ptrdiff_t>(nameBytes));
  return SupplementResult::Ok;
}

// Records the supplement; a repeat from the same bytes is Ok, from others refused.
SupplementResult Record(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto [it, added] = Supplemented().try_emplace(name, bytes);
  if (added || it->second == bytes) return SupplementResult::Ok;
  return SupplementResult::AlreadySupplemented;
}

}  // namespace

std::string ToString(SupplementMode mode) {
  switch (mode) {
    case SupplementMode::Strict: return "Strict";
    case SupplementMode::Superset: return "Superset";
  }
  return "SupplementMode(" + std::to_string(static_cast<int>(mode)) + ")";
}

std::string ToString(SupplementResult result) {
  const auto index = static_cast<std::size_t>(result);
  if (index < kResultNames.size()) return std::string(kResultNames[index]);
  return "SupplementResult(" + std::to_string(static_cast<int>(result)) + ")";
}

SupplementResult SupplementMetadata(const std::vector<std::uint8_t>& bytes, SupplementMode mode) {
  if (mode != SupplementMode::Strict && mode != SupplementMode::Superset) return SupplementResult::UnsupportedMode;
  std::string name;
  if (const SupplementResult header = ReadHeader(bytes, name); header != SupplementResult::Ok) return header;
  if (!IsSystemModuleName(name)) return SupplementResult::UnknownModule;
  if (mode == SupplementMode::Strict && bytes != SystemModuleBytes(name)) return SupplementResult::ContentMismatch;
  return Record(name, bytes);
}

}  // namespace engine::hotupdate
