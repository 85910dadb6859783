// Writes the seed corpora of fuzz_bundle and fuzz_shared_object into the
// folder given (fuzz/corpus): small bundles packed by the bundle packer, and
// small ELF files of this machine's word size built field by field.
//
//   make_fuzz_seeds fuzz/corpus
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/Bundle.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + path.string());
  return text;
}

void Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

void WriteBundles(const fs::path& folder) {
  using engine::AssetKind;
  const fs::path examples = fs::path(STARTSHELL_SOURCE_DIR) / "examples" / "bundles";
  const Bytes loadingScreen = engine::PackBundle(
      {{"launcherui", AssetKind::Template, ReadText(examples / "launcherui" / "launcherui.json")}});
  const Bytes mixed = engine::PackBundle(
      {{"Logo", AssetKind::Template, R"({"name": "Logo", "active": false, "children": [{"name": "a"}]})"},
       {"tips.txt", AssetKind::Text, "Loading...\n"}});
  Write(folder / "launcherui.orbel", loadingScreen);
  Write(folder / "template_and_text.orbel", mixed);
  Write(folder / "text_only.orbel", engine::PackBundle({{"main.lua", AssetKind::Text, "print(1)"}}));
  Write(folder / "no_assets.orbel", engine::PackBundle({}));
  Write(folder / "truncated.orbel", Cut(mixed, mixed.size() / 2));
}

// An ELF object of this machine's word size and of ELF type `type`: the file
// header, two program headers right after it, and `payload` zero bytes after
// those. The first segment loads the whole file, the second names the payload
// as the dynamic section.
Bytes SharedObject(std::uint16_t type, std::size_t payload) {
  ElfW(Ehdr) header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = type;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof header;
  header.e_ehsize = sizeof header;
  header.e_phentsize = sizeof(ElfW(Phdr));
  header.e_phnum = 2;
  const std::size_t payloadAt = sizeof header + 2 * sizeof(ElfW(Phdr));
  ElfW(Phdr) segments[2]{};
  segments[0].p_type = PT_LOAD;
  segments[0].p_flags = PF_R;
  segments[0].p_filesz = segments[0].p_memsz = payloadAt + payload;
  segments[0].p_align = 0x1000;
  segments[1].p_type = PT_DYNAMIC;
  segments[1].p_flags = PF_R;
  segments[1].p_offset = payloadAt;
  segments[1].p_filesz = segments[1].p_memsz = payload;
  Bytes bytes(payloadAt + payload, 0);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, segments, sizeof segments);
  return bytes;
}

void WriteSharedObjects(const fs::path& folder) {
  const Bytes object = SharedObject(ET_DYN, 32);
  Write(folder / "minimal.so", object);
  Write(folder / "truncated.so", Cut(object, object.size() - 8));
  Write(folder / "header_only.so", Cut(object, sizeof(ElfW(Ehdr))));
  Write(folder / "executable.so", SharedObject(ET_EXEC, 32));
  Bytes otherClass = object;
  otherClass[EI_CLASS] = otherClass[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
  Write(folder / "other_class.so", otherClass);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  try {
    WriteBundles(fs::path(argv[1]) / "bundle");
    WriteSharedObjects(fs::path(argv[1]) / "shared_object");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
