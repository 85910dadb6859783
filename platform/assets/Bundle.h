// Bundle: an asset bundle ("*.orbel") — a zip archive whose first entry,
// "bundle.json", lists the assets in order ({"assets": [{"name": ...,
// "kind": "template" | "text"}, ...]}); each asset is the entry
// "assets/<name>", read on demand. A bundle is outside input: a damaged one,
// a missing asset or an asset of the wrong kind gives a FormatError naming
// the bundle and the asset, never a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/Json.h"

struct zip;  // the archive library's handle

namespace engine {

enum class AssetKind { Template, Text };

struct BundleAsset {
  std::string name;
  AssetKind kind;
};

// A text asset of a bundle.
struct BundleText {
  std::string name;
  std::string text;
};

class Bundle {
 public:
  // Opens a bundle from its bytes; `name` is used in messages.
  static std::shared_ptr<Bundle> FromBytes(std::vector<std::uint8_t> bytes, std::string name);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& Name() const { return name_; }
  const std::vector<BundleAsset>& Assets() const { return assets_; }
  bool HasAsset(const std::string& name) const;
  // The named object template (FormatError: missing, not a template, not valid).
  json::NodePtr LoadTemplate(const std::string& name) const;
  // The named text asset (FormatError: missing or not a text).
  BundleText LoadText(const std::string& name) const;
  // Reads every listed asset (FormatError for the first that is missing or not valid).
  void ReadAllAssets() const;
  // The first asset as a template: what the loading-screen bundles instantiate.
  json::NodePtr LoadFirstTemplate() const;
  // Releases the archive; what was instantiated from it stays.
  void Release();
  bool IsLoaded() const { return archive_ != nullptr; }

 private:
  Bundle(std::vector<std::uint8_t> bytes, std::string name);
  std::string ReadEntry(const std::string& entry) const;
  const BundleAsset& Require(const std::string& asset, AssetKind kind) const;
  void ReadIndex();

  std::string name_;
  std::vector<std::uint8_t> bytes_;
  ::zip* archive_ = nullptr;
  std::vector<BundleAsset> assets_;
};

// Packs assets into a bundle's bytes, in the order given (for the build side).
struct PackedAsset {
  std::string name;
  AssetKind kind;
  std::string content;  // a template's JSON text, or the text asset
};
std::vector<std::uint8_t> PackBundle(const std::vector<PackedAsset>& assets);

}  // namespace engine
