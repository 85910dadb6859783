// Record files: read once at construction, written whole on each save.
#include "launcher/RecordFile.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Values.h"

namespace Launcher {
namespace {

constexpr const char* kFolder = "SaveData";

// True when the tree holds a real that is not finite (the writer would lose it).
bool HoldsNonFinite(const engine::json::NodePtr& node) {
  if (!node) return false;
  switch (node->GetKind()) {
    case engine::json::Kind::Real: return !std::isfinite(node->AsDouble());
    case engine::json::Kind::Array:
      for (const auto& item : node->Items()) {
        if (HoldsNonFinite(item)) return true;
      }
      return false;
    case engine::json::Kind::Object:
      for (const auto& [name, value] : node->Members()) {
        if (HoldsNonFinite(value)) return true;
      }
      return false;
    default: return false;
  }
}

template <class N>
bool ParseWhole(const std::string& text, N& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

RecordFile::RecordFile(std::string name)
    : m_Name(std::move(name)), m_Path(FileMgr::GetLocalSavePath("AssetsBundles") + "/" + kFolder) {
  FileMgr::PathInStore(m_Path, "/", m_Name);  // refuses a name that would leave the folder
  Load();
}

std::string RecordFile::FilePath() const { return m_Path + "/" + m_Name; }

bool RecordFile::Load() {
  m_Content = engine::json::MakeObject();
  const std::string path = FilePath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return false;
  try {
    engine::json::NodePtr parsed = engine::json::Parse(engine::ReadFirstLine(path));
    if (!parsed->IsObject()) {
      throw engine::FormatError("RecordFile: [" + path + "] holds " + std::string(engine::json::ToString(parsed->GetKind())) +
                                ", not an object");
    }
    m_Content = std::move(parsed);
    return true;
  } catch (const engine::Error& e) {
    engine::Log(e.what());
    return false;
  }
}

void RecordFile::Save() {
  const std::string text = engine::json::WriteAscii(m_Content) + "\n";
  const std::string store = FileMgr::GetLocalSavePath("AssetsBundles");
  const std::string relative = FileMgr::PathInStore(m_Path, "/", m_Name).substr(store.size() + 1);
  engine::ReplaceFileBeneath(store, relative, text, FileMgr::GetLocalTempPath());
}

void RecordFile::Store(const std::string& key, engine::json::NodePtr value, bool save) {
  if (HoldsNonFinite(value)) {
    throw engine::ArgumentError("RecordFile: [" + m_Name + "] \"" + key +
                                "\": NaN or an infinity cannot be stored; the record is unchanged");
  }
  m_Content->Set(key, std::move(value));
  if (save) Save();
}

void RecordFile::SetInt(const std::string& key, std::int32_t value, bool save) {
  Store(key, engine::json::MakeInt(value), save);
}

void RecordFile::SetFloat(const std::string& key, float value, bool save) {
  Store(key, engine::json::MakeReal(static_cast<double>(value)), save);  // the float's exact value
}

void RecordFile::SetString(const std::string& key, const std::string& value, bool save) {
  Store(key, engine::json::MakeString(value), save);
}

void RecordFile::SetData(const std::string& key, engine::json::NodePtr value, bool save) {
  Store(key, value ? std::move(value) : engine::json::MakeNull(), save);
}

bool RecordFile::HasKey(const std::string& key) const { return m_Content->Has(key); }

std::string RecordFile::GetString(const std::string& key) const {
  const engine::json::NodePtr value = m_Content->Find(key);
  if (engine::json::IsNull(value)) return "";
  if (value->IsReal()) return engine::FormatNumber(value->AsDouble());
  return engine::json::TextOf(value);
}

std::int32_t RecordFile::GetInt(const std::string& key) const {
  const std::string text = GetString(key);
  std::int32_t value = 0;
  if (ParseWhole(text, value)) return value;
  engine::Log("RecordFile: [" + m_Name + "] \"" + key + "\": \"" + text + "\" is not a decimal integer");
  return 0;
}

float RecordFile::GetFloat(const std::string& key) const {
  const std::string text = GetString(key);
  float value = 0;
  if (ParseWhole(text, value) && std::isfinite(value)) return value;
  engine::Log("RecordFile: [" + m_Name + "] \"" + key + "\": \"" + text + "\" is not a number");
  return 0;
}

engine::json::NodePtr RecordFile::GetData(const std::string& key) const { return m_Content->Find(key); }

}  // namespace Launcher
