#include "tools/Release.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "launcher/FileMgr.h"
#include "platform/assets/Bundle.h"
#include "platform/json/Json.h"

namespace release {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, path);
}

std::vector<std::uint8_t> PackBundleFiles(const std::vector<std::filesystem::path>& files) {
  std::vector<engine::PackedAsset> assets;
  for (const auto& file : files) {
    const bool isTemplate = file.extension() == ".json";
    std::string content = ReadText(file);
    if (isTemplate) engine::json::Parse(content);  // a bad template fails here, not on a device
    assets.push_back({isTemplate ? file.stem().string() : file.filename().string(),
                      isTemplate ? engine::AssetKind::Template : engine::AssetKind::Text, std::move(content)});
  }
  return engine::PackBundle(assets);
}

}  // namespace release
