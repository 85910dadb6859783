// Fuzzes the bundle reader on arbitrary bytes: the zip container, its asset
// list "bundle.json", and every listed asset read as its kind (a template
// parsed as JSON, a text as it stands). Only engine::FormatError may escape
// the reader. A bundle whose assets all read packs again into a bundle that
// lists the same assets and reads the same contents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/assets/Bundle.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace {

using engine::AssetKind;
using engine::Bundle;

void Check(bool ok, const char* what) { fuzzing::Check(ok, "fuzz_bundle", what); }

// Each listed asset as the packer takes it (a template written back as JSON
// text), in the list's order.
std::vector<engine::PackedAsset> ReadAssets(const Bundle& bundle) {
  std::vector<engine::PackedAsset> assets;
  for (const engine::BundleAsset& asset : bundle.Assets()) {
    Check(bundle.HasAsset(asset.name), "a listed asset is not found by its name");
    const std::string content = asset.kind == AssetKind::Template
                                    ? engine::json::Write(bundle.LoadTemplate(asset.name))
                                    : bundle.LoadText(asset.name).text;
    assets.push_back({asset.name, asset.kind, content});
  }
  return assets;
}

bool SameAssets(const std::vector<engine::PackedAsset>& a, const std::vector<engine::PackedAsset>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].content != b[i].content) return false;
  }
  return true;
}

// Packs `assets` and reads them back; a list the packer refuses (a name
// listed twice, a name the archive cannot hold) is not a reader's fault.
void CheckRepacked(const std::vector<engine::PackedAsset>& assets) {
  std::vector<std::uint8_t> packed;
  try {
    packed = engine::PackBundle(assets);
  } catch (const engine::IoError&) {
    return;
  }
  const std::shared_ptr<Bundle> again = Bundle::FromBytes(std::move(packed), "repacked");
  Check(SameAssets(ReadAssets(*again), assets), "a repacked bundle reads differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<Bundle> bundle;
  std::vector<engine::PackedAsset> assets;
  try {
    bundle = Bundle::FromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz");
    assets = ReadAssets(*bundle);
  } catch (const engine::FormatError&) {
    return 0;  // not a bundle, a bad asset list, or an asset missing, damaged or not valid
  }
  if (!assets.empty() && assets.front().kind == AssetKind::Template) {
    Check(engine::json::Write(bundle->LoadFirstTemplate()) == assets.front().content,
          "the first template differs from the first asset");
  }
  bundle->Release();
  Check(!bundle->IsLoaded(), "a released bundle is still loaded");
  CheckRepacked(assets);
  return 0;
}
