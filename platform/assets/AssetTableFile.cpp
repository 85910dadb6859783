// Reading the package's asset table.
#include "platform/assets/AssetTableFile.h"

#include <zip.h>

#include <optional>

#include "platform/engine/AssetTable.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine {
namespace {

constexpr const char* kEntry = "assets/assets.json";

// The entry's bytes; nothing when the package or the entry is missing.
std::optional<std::string> ReadEntry(const std::string& package, const char* entry) {
  int code = 0;
  zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, &code);
  if (!archive) return std::nullopt;
  zip_stat_t stat;
  zip_file_t* file = nullptr;
  if (zip_stat(archive, entry, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) file = zip_fopen(archive, entry, 0);
  if (!file) {
    zip_discard(archive);
    return std::nullopt;
  }
  std::string bytes(stat.size, '\0');
  const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
  zip_fclose(file);
  zip_discard(archive);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
    throw FormatError(ErrorText("ASSETS", package, std::string("the entry ") + entry + " is damaged"));
  }
  return bytes;
}

void AddList(const json::Node& table, const char* member, AssetType type) {
  const json::NodePtr list = table.Find(member);
  if (!list) return;
  for (const json::NodePtr& item : list->Items()) {
    AssetEntry entry;
    entry.type = type;
    entry.name = item->Get("name")->AsString();
    if (type == AssetType::Texture) {
      entry.width = item->Get("width")->AsInt();
      entry.height = item->Get("height")->AsInt();
    } else if (const json::NodePtr texture = item->Find("texture")) {
      entry.texture = texture->AsString();
    }
    AssetTable::Add(std::move(entry));
  }
}

}  // namespace

void AddAssetTable(const json::Node& table, const std::string& where) {
  try {
    AddList(table, "textures", AssetType::Texture);
    AddList(table, "sprites", AssetType::Sprite);
    AddList(table, "materials", AssetType::Material);
  } catch (const Error& e) {
    throw FormatError(ErrorText("ASSETS", where, e.what()));
  }
}

void LoadPackageAssetTable(const std::string& package) {
  const std::optional<std::string> text = ReadEntry(package, kEntry);
  if (!text) return;
  const std::string where = package + "!/" + kEntry;
  json::NodePtr table;
  try {
    table = json::Parse(*text);
  } catch (const Error& e) {
    throw FormatError(ErrorText("ASSETS", where, e.what()));
  }
  AddAssetTable(*table, where);
}

}  // namespace engine
