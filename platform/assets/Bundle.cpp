// Bundles over libzip. The archive reads from the bundle's own bytes, which
// the bundle keeps until it is unloaded.
#include "platform/assets/Bundle.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"

namespace engine {
namespace {

constexpr const char* kIndexEntry = "bundle.json";
constexpr zip_uint64_t kMaxEntryBytes = 1ull << 30;  // refuse absurd sizes from a damaged header
constexpr std::size_t kReadBlockBytes = 65536;

std::string_view KindName(AssetKind kind) { return kind == AssetKind::Template ? "template" : "text"; }

// Reads `file` into `data`, growing it as bytes arrive, and stops once it
// holds more than `size` (the size its header states, which a damaged bundle
// can make anything up to the limit): memory is held only for bytes the
// entry really has. At most `reserve` bytes are set aside first. False on a
// read error.
bool ReadUpTo(zip_file_t* file, zip_uint64_t size, std::size_t reserve, std::string& data) {
  data.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(size, reserve)));
  char block[kReadBlockBytes];
  while (data.size() <= size) {
    const zip_int64_t read = zip_fread(file, block, sizeof block);
    if (read < 0) return false;
    if (read == 0) break;
    data.append(block, static_cast<std::size_t>(read));
  }
  return true;
}

std::string ZipErrorText(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::shared_ptr<Bundle> Bundle::FromBytes(std::vector<std::uint8_t> bytes, std::string name) {
  std::shared_ptr<Bundle> bundle(new Bundle(std::move(bytes), std::move(name)));
  bundle->ReadIndex();
  return bundle;
}

Bundle::Bundle(std::vector<std::uint8_t> bytes, std::string name)
    : name_(std::move(name)), bytes_(std::move(bytes)) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive_) {
    if (source) zip_source_free(source);
    throw FormatError(ErrorText("BUNDLE", name_, std::string("not a bundle: ") + ZipErrorText(error)));
  }
  zip_error_fini(&error);
}

Bundle::~Bundle() { Release(); }

void Bundle::Release() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  bytes_.clear();
  bytes_.shrink_to_fit();
}

std::string Bundle::ReadEntry(const std::string& entry) const {
  if (!archive_) throw StateError(ErrorText("BUNDLE", name_, "was unloaded"));
  zip_stat_t stat;
  if (zip_stat(archive_, entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    throw FormatError(ErrorText("BUNDLE", name_, std::string("has no entry \"") + entry + "\""));
  }
  if (stat.size > kMaxEntryBytes) {
    throw FormatError(ErrorText("BUNDLE", name_, std::string("entry \"") + entry + "\" is too large"));
  }
  zip_file_t* file = zip_fopen(archive_, entry.c_str(), 0);
  if (!file) throw FormatError(ErrorText("BUNDLE", name_, std::string("cannot open \"") + entry + "\""));
  std::string data;
  const bool readOk = ReadUpTo(file, stat.size, bytes_.size(), data);
  zip_fclose(file);
  if (!readOk || data.size() != stat.size) {
    throw FormatError(ErrorText("BUNDLE", name_,
                                std::string("entry \"") + entry + "\" is damaged (" +
                                    (readOk ? std::to_string(data.size()) : "-1") + " of " +
                                    std::to_string(stat.size) + " bytes)"));
  }
  return data;
}

void Bundle::ReadIndex() {
  const char* first = zip_get_name(archive_, 0, 0);
  if (!first || std::string(first) != kIndexEntry) {
    throw FormatError(ErrorText("BUNDLE", name_, std::string("its first entry is not \"") + kIndexEntry + "\""));
  }
  json::NodePtr index;
  try {
    index = json::Parse(ReadEntry(kIndexEntry));
    for (const json::NodePtr& asset : index->Get("assets")->Items()) {
      const std::string& kind = asset->Get("kind")->AsString();
      if (kind != "template" && kind != "text") throw FormatError("unknown asset kind \"" + kind + "\"");
      assets_.push_back({asset->Get("name")->AsString(), kind == "template" ? AssetKind::Template : AssetKind::Text});
    }
  } catch (const Error& e) {
    throw FormatError(ErrorText("BUNDLE", name_, std::string("bad asset list: ") + e.what()));
  }
}

bool Bundle::HasAsset(const std::string& name) const {
  for (const BundleAsset& a : assets_) {
    if (a.name == name) return true;
  }
  return false;
}

const BundleAsset& Bundle::Require(const std::string& asset, AssetKind kind) const {
  for (const BundleAsset& a : assets_) {
    if (a.name != asset) continue;
    if (a.kind != kind) {
      throw FormatError(ErrorText("BUNDLE", name_,
                                  std::string("asset \"") + asset + "\": " + std::string(KindName(kind)) +
                                      " expected, got " + std::string(KindName(a.kind))));
    }
    return a;
  }
  throw FormatError(ErrorText("BUNDLE", name_, std::string("has no asset \"") + asset + "\""));
}

json::NodePtr Bundle::LoadTemplate(const std::string& name) const {
  Require(name, AssetKind::Template);
  try {
    return json::Parse(ReadEntry("assets/" + name));
  } catch (const FormatError& e) {
    throw FormatError(ErrorText("BUNDLE", name_, std::string("template \"") + name + "\": " + e.what()));
  }
}

BundleText Bundle::LoadText(const std::string& name) const {
  Require(name, AssetKind::Text);
  return {name, ReadEntry("assets/" + name)};
}

void Bundle::ReadAllAssets() const {
  for (const BundleAsset& a : assets_) {
    if (a.kind == AssetKind::Template) {
      LoadTemplate(a.name);
    } else {
      LoadText(a.name);
    }
  }
}

json::NodePtr Bundle::LoadFirstTemplate() const {
  if (assets_.empty()) throw FormatError(ErrorText("BUNDLE", name_, "holds no asset"));
  return LoadTemplate(assets_.front().name);
}

// ---- packing ----------------------------------------------------------------

namespace {

// A fixed entry time, so that packing the same assets gives the same bytes (and MD5 sign).
constexpr time_t kEntryTime = 1262304000;  // 2010-01-01

void AddEntry(zip_t* archive, const std::string& name, const std::string& data) {
  zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
  const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0) {
    if (source) zip_source_free(source);
    throw IoError("BUNDLE: cannot add \"" + name + "\": " + zip_strerror(archive));
  }
  zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
}

std::vector<std::uint8_t> ReadAll(zip_source_t* source) {
  std::vector<std::uint8_t> out;
  if (zip_source_open(source) < 0) throw IoError("BUNDLE: cannot read the packed archive");
  std::uint8_t block[65536];
  for (zip_int64_t n; (n = zip_source_read(source, block, sizeof block)) > 0;) out.insert(out.end(), block, block + n);
  zip_source_close(source);
  return out;
}

}  // namespace

std::vector<std::uint8_t> PackBundle(const std::vector<PackedAsset>& assets) {
  json::NodePtr list = json::MakeArray();
  for (const PackedAsset& a : assets) {
    json::NodePtr entry = json::MakeObject();
    entry->Set("name", json::MakeString(a.name));
    entry->Set("kind", json::MakeString(std::string(KindName(a.kind))));
    list->Append(entry);
  }
  json::NodePtr index = json::MakeObject();
  index->Set("assets", list);
  const std::string indexText = json::Write(index, true);

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!memory) throw IoError("BUNDLE: " + ZipErrorText(error));
  zip_source_keep(memory);
  zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(memory);
    throw IoError("BUNDLE: " + ZipErrorText(error));
  }
  zip_error_fini(&error);
  try {
    AddEntry(archive, kIndexEntry, indexText);
    for (const PackedAsset& a : assets) AddEntry(archive, "assets/" + a.name, a.content);
  } catch (...) {
    zip_discard(archive);
    zip_source_free(memory);
    throw;
  }
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    zip_source_free(memory);
    throw IoError("BUNDLE: cannot write the archive");
  }
  std::vector<std::uint8_t> bytes = ReadAll(memory);
  zip_source_free(memory);
  return bytes;
}

}  // namespace engine
