// Fuzzes the game module's shared-object check alone, on arbitrary bytes:
// the bytes are never loaded or run. The check returns or throws
// engine::FormatError, and nothing else. Bytes it accepts hold a whole ELF
// header and whole program headers, every file range these name lies within
// them, and cut short of the furthest such end they are refused.
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/engine/Errors.h"
#include "platform/hotupdate/SharedObjectCheck.h"

namespace {

void Check(bool ok, const char* what) { fuzzing::Check(ok, "fuzz_shared_object", what); }

bool Accepted(const std::vector<std::uint8_t>& bytes) {
  try {
    engine::hotupdate::detail::CheckSharedObject(bytes, "fuzz");
    return true;
  } catch (const engine::FormatError&) {
    return false;
  }
}

// The end of the furthest file range an accepted object's headers name
// (the program header table, then every segment that is not PT_NULL).
std::uint64_t FurthestEnd(const std::vector<std::uint8_t>& bytes) {
  ElfW(Ehdr) header;
  std::memcpy(&header, bytes.data(), sizeof header);
  std::uint64_t end = header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  Check(end <= bytes.size(), "program headers past the end were accepted");
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_NULL) continue;
    Check(segment.p_offset <= bytes.size() && segment.p_filesz <= bytes.size() - segment.p_offset,
          "a segment past the end was accepted");
    end = std::max<std::uint64_t>(end, segment.p_offset + segment.p_filesz);
  }
  return std::max<std::uint64_t>(end, sizeof header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (!Accepted(bytes)) return 0;
  Check(bytes.size() >= sizeof(ElfW(Ehdr)), "fewer bytes than an ELF header were accepted");
  Check(std::memcmp(bytes.data(), ELFMAG, SELFMAG) == 0, "bytes without the ELF magic were accepted");
  const std::uint64_t end = FurthestEnd(bytes);
  bytes.resize(static_cast<std::size_t>(end) - 1);
  Check(!Accepted(bytes), "an object cut short of its furthest range was accepted");
  return 0;
}
