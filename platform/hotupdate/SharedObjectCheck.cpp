// The shared object check: the ELF header, then every program header.
#include "platform/hotupdate/SharedObjectCheck.h"

#include <elf.h>
#include <link.h>

#include <bit>
#include <cstring>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine::hotupdate::detail {
namespace {

using FileHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

constexpr unsigned char kWordSize = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw FormatError(ErrorText("HOTUPDATE", name, std::string("not a loadable shared object: ") + why));
}

// Whether [offset, offset + length) lies within `size` bytes, without overflow.
bool Within(std::uint64_t offset, std::uint64_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

FileHeader ReadFileHeader(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < sizeof(FileHeader)) {
    Refuse(name, "too short (" + std::to_string(bytes.size()) + " of " + std::to_string(sizeof(FileHeader)) +
                     " header bytes)");
  }
  FileHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) Refuse(name, "no ELF magic");
  if (header.e_ident[EI_CLASS] != kWordSize || header.e_ident[EI_DATA] != kByteOrder) {
    Refuse(name, "not of this machine's word size and byte order");
  }
  if (header.e_type != ET_DYN) Refuse(name, "ELF type " + std::to_string(header.e_type) + ", not a shared object");
  return header;
}

void CheckProgramHeaders(const FileHeader& header, const std::vector<std::uint8_t>& bytes, const std::string& name) {
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0) Refuse(name, "no usable program headers");
  if (!Within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ProgramHeader), bytes.size())) {
    Refuse(name, "program headers past the end of its " + std::to_string(bytes.size()) + " bytes (truncated?)");
  }
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_NULL || Within(segment.p_offset, segment.p_filesz, bytes.size())) continue;
    Refuse(name, "segment " + std::to_string(i) + " ends past its " + std::to_string(bytes.size()) +
                     " bytes (truncated?)");
  }
}

}  // namespace

void CheckSharedObject(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  CheckProgramHeaders(ReadFileHeader(bytes, name), bytes, name);
}

}  // namespace engine::hotupdate::detail
