/*
 * Turns folders and files into release artefacts: a manifest text and packed bundles. The bundle
 * functions read each source whole, collect named assets in a vector and hand it to
 * engine::PackBundle, so the order of adding is the order passed on. Script packing first gathers
 * its sources by file name, which settles both the sorting and the refusal of duplicates. Errors
 * are reported by exception.
 */
#include "tools/Release.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "launcher/FileMgr.h"
#include "platform/assets/Bundle.h"
#include "platform/engine/Files.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/json/Json.h"

namespace release {
namespace {


// The "*.lua" files below `folder` by asset name (their file name), sorted;
// throws when two share a name, as their modules would.
std::map<std::string, std::filesystem::path> ScriptSources(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) throw std::runtime_error("not a folder: " + folder.string());
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".lua") files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes the duplicate message name the same
  // two files in the same order each time.
  std::sort(files.begin(), files.end());
  std::map<std::string, std::filesystem::path> sources;
  for (const auto& file : files) {
    // emplace leaves an existing entry alone, so on a clash `known` is the earlier file.
    const auto [known, added] = sources.emplace(file.filename().string(), file);
    if (!added) {
      throw std::runtime_error("two script modules named " + known->first + ": " + known->second.string() +
                               " and " + file.string());
    }
  }
  return sources;
}

}  // namespace

std::string ServerManifest(const std::filesystem::path& folder, std::int32_t verNum, std::int32_t launcherVerNum) {
  if (!std::filesystem::is_directory(folder)) throw std::runtime_error("not a folder: " + folder.string());
  const Launcher::FileMgr scan = Launcher::FileMgr::CreateWithPath(folder.string());
  using namespace engine::json;
  const NodePtr root = MakeObject();
  root->Set("Size", scan.GetConfig()->Get("Size"));
  root->Set("VerNum", MakeInt(verNum));
  root->Set("LauncherVerNum", MakeInt(launcherVerNum));
  root->Set("Files", scan.GetConfig()->Get("Files"));
  return Write(root, true) + "\n";
}

void WriteReplacing(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // Beside the target, so the rename stays within one folder and readers do not see a half-written
  // file at `path`.
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer while the stream can still report a failure; the destructor would
    // hide it, and the rename would install a short file.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, path);
}

std::vector<std::uint8_t> PackBundleFiles(const std::vector<std::filesystem::path>& files) {
  std::vector<engine::PackedAsset> assets;
  for (const auto& file : files) {
    const bool isTemplate = file.extension() == ".json";
    std::string content = engine::ReadWholeFile(file);
    if (isTemplate) engine::json::Parse(content);  // a bad template fails here, not on a device
    // "hero.json" becomes the template "hero", while "notes.txt" stays the text asset "notes.txt".
    assets.push_back({isTemplate ? file.stem().string() : file.filename().string(),
                      isTemplate ? engine::AssetKind::Template : engine::AssetKind::Text, std::move(content)});
  }
  return engine::PackBundle(assets);
}

std::vector<std::uint8_t> PackScriptBundle(const std::filesystem::path& folder, std::string_view key) {
  std::map<std::string, std::filesystem::path> sources = ScriptSources(folder);
  std::vector<engine::PackedAsset> assets;
  const auto add = [&](const std::string& name, const std::filesystem::path& file) {
    // Ciphertext is arbitrary bytes, so Base64 turns it into something a text asset can hold.
    const std::string cipher = engine::crypto::DesCbcEncrypt(engine::ReadWholeFile(file), key, key);
    assets.push_back({name, engine::AssetKind::Text, engine::crypto::Base64Encode(cipher)});
  };
  if (const auto main = sources.find("main.lua"); main != sources.end()) {
    add(main->first, main->second);
    // Removed so that the loop below does not add it a second time.
    sources.erase(main);
  }
  for (const auto& [name, file] : sources) add(name, file);
  return engine::PackBundle(assets);
}

}  // namespace release
