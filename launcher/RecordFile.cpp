// Record files: read once at construction, written whole on each save.
#include "launcher/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Values.h"

namespace Launcher {
namespace {

constexpr const char* kFolder = "SaveData";
// A record is a few values; a larger file is not read (it may be a planted
// one that never ends).
constexpr std::size_t kLimit = std::size_t{16} << 20;
constexpr const char* kLimitText = "16 MiB";

// What Load found at a record's place.
struct FileText {
  std::string firstLine;
  std::size_t size = 0;  // the file's size in bytes
};

// The first line of the file `fd` (without its line end), read in pieces up
// to kLimit bytes; `total` counts the bytes read. Nothing once more came (a
// file grown since its size was looked at). IoError for a failed read.
std::optional<std::string> ReadFirstLineWithin(int fd, const std::string& path, std::size_t& total) {
  std::string line;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw engine::IoError("RecordFile: [" + path + "] cannot read: " + std::strerror(errno));
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    if (total > kLimit) return std::nullopt;
    const std::string_view chunk(buffer, static_cast<std::size_t>(got));
    const std::size_t end = chunk.find('\n');
    line.append(chunk.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

// The file `relative` beneath `store`: its first line when it is a regular
// file of at most kLimit bytes, opened without following a link (anywhere
// beneath the store) and without waiting (a planted pipe). Anything else is
// no record: nothing for a missing file, a log line for the rest, and the
// file is left as it is. IoError for a failed read.
std::optional<FileText> ReadRecordFile(const std::string& store, const std::string& relative, const std::string& path) {
  std::error_code error;
  if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) return {};
  engine::FileDescriptor fd;
  try {
    fd = engine::OpenFileBeneath(store, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  } catch (const engine::IoError& e) {
    engine::Log(std::string(e.what()) + "; read as no record");
    return {};
  }
  struct stat st{};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    engine::Log("RecordFile: [" + path + "] is not a regular file; read as no record");
    return {};
  }
  std::size_t total = 0;
  std::optional<std::string> line;
  if (static_cast<std::uintmax_t>(st.st_size) <= kLimit) line = ReadFirstLineWithin(fd.Get(), path, total);
  if (!line) {
    const std::uintmax_t size = std::max<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), total);
    engine::Log("RecordFile: [" + path + "] is larger than " + kLimitText + " (" + std::to_string(size) +
                " bytes); not read, left as it is, and read as no record");
    return {};
  }
  return FileText{std::move(*line), std::max(static_cast<std::size_t>(st.st_size), total)};
}

// Moves the file that is not a record out of the way of the next save, to
// the same name with ".damaged" (replacing an earlier one), and logs where.
void MoveAside(const std::string& store, const std::string& relative, const std::string& path) {
  const std::string aside = relative + ".damaged";
  try {
    engine::RenameBeneath(store, relative, store, aside);
    engine::Log("RecordFile: [" + path + "] is not a record; moved to [" + store + "/" + aside + "]");
  } catch (const engine::IoError& e) {
    engine::LogWarning("RecordFile: [" + path + "] is not a record and cannot be moved aside; the next save replaces it: " +
                       e.what());
  }
}

engine::json::NodePtr Mended(const engine::json::NodePtr& node, int& mended);

// An object's members mended; a key that becomes equal to an earlier one is dropped.
engine::json::NodePtr MendedObject(const engine::json::NodePtr& node, int& mended) {
  namespace json = engine::json;
  const int before = mended;
  json::Node::Object members;
  members.reserve(node->Members().size());
  bool keyMended = false;
  for (const auto& [key, value] : node->Members()) {
    const bool good = json::IsUtf8(key);
    if (!good) ++mended;
    keyMended = keyMended || !good;
    members.emplace_back(good ? key : json::MendUtf8(key), Mended(value, mended));
  }
  if (mended == before) return node;
  if (keyMended) {
    json::Node::Object unique;
    std::unordered_set<std::string> seen;
    for (auto& member : members) {
      if (seen.insert(std::string(member.first)).second) unique.push_back(std::move(member));
    }
    members = std::move(unique);
  }
  return std::make_shared<json::Node>(json::Node::Value(std::move(members)));
}

// `node` with every key and string that is not UTF-8 mended (MendUtf8), so
// that a save writes what was read; `mended` counts them. An unchanged tree
// is the same node.
engine::json::NodePtr Mended(const engine::json::NodePtr& node, int& mended) {
  namespace json = engine::json;
  switch (node->GetKind()) {
    case json::Kind::String:
      if (json::IsUtf8(node->AsString())) return node;
      ++mended;
      return json::MakeString(json::MendUtf8(node->AsString()));
    case json::Kind::Array: {
      const int before = mended;
      json::Node::Array items;
      items.reserve(node->Size());
      for (const auto& item : node->Items()) items.push_back(Mended(item, mended));
      if (mended == before) return node;
      return std::make_shared<json::Node>(json::Node::Value(std::move(items)));
    }
    case json::Kind::Object: return MendedObject(node, mended);
    default: return node;
  }
}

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

std::string RecordFile::RelativeInStore() const {
  const std::string store = FileMgr::GetLocalSavePath("AssetsBundles");
  return FileMgr::PathInStore(m_Path, "/", m_Name).substr(store.size() + 1);
}

bool RecordFile::Load() {
  m_Content = engine::json::MakeObject();
  const std::string path = FilePath();
  const std::string store = FileMgr::GetLocalSavePath("AssetsBundles");
  const std::string relative = RelativeInStore();
  std::optional<FileText> text;
  try {
    text = ReadRecordFile(store, relative, path);
    if (!text) return false;
    engine::json::NodePtr parsed = engine::json::Parse(text->firstLine);
    if (!parsed->IsObject()) {
      throw engine::FormatError("RecordFile: [" + path + "] holds " + std::string(engine::json::ToString(parsed->GetKind())) +
                                ", not an object");
    }
    int mended = 0;
    m_Content = Mended(parsed, mended);
    if (mended > 0) {
      engine::Log("RecordFile: [" + path + "] " + std::to_string(mended) +
                  " text(s) of the record is not UTF-8; each bad sequence reads as U+FFFD, and a save writes it so");
    }
    return true;
  } catch (const engine::FormatError& e) {
    engine::Log(e.what());
    if (text && text->size > 0) MoveAside(store, relative, path);
    return false;
  } catch (const engine::Error& e) {
    engine::Log(e.what());
    return false;
  }
}

void RecordFile::Save() {
  const std::string text = engine::json::WriteAscii(m_Content) + "\n";
  engine::ReplaceFileBeneath(FileMgr::GetLocalSavePath("AssetsBundles"), RelativeInStore(), text,
                             FileMgr::GetLocalTempPath());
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
