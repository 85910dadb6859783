// The settings store over SQLite: a table of key and value, the value's own
// storage class telling its kind (INTEGER, REAL or TEXT). A row of text key
// and such a value is read; any other row (a blob or null, a key that is not
// text) is skipped with a warning and left in the file, which a save
// rewrites only in the rows it reads.
#include "platform/settings/SettingsStore.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "platform/engine/Application.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

// Integers are kept whole in 64 bits, as the file holds them.
using Value = std::variant<std::int64_t, float, std::string>;

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct Store {
  std::string path;  // the file the values came from; "" before the first use
  std::map<std::string, Value> values;
  bool dropSkipped = false;  // DeleteAll since the read: the next save drops the skipped rows too
};

Store& TheStore() {
  static Store store;
  return store;
}

[[noreturn]] void NotASettingsFile(const std::string& path, std::string_view reason) {
  throw FormatError(ErrorText("SETTINGS", path, std::string("is not a settings file: ") + std::string(reason)));
}

[[noreturn]] void Fail(const std::string& path, std::string_view what, sqlite3* db) {
  const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  if (db && (sqlite3_errcode(db) == SQLITE_NOTADB || sqlite3_errcode(db) == SQLITE_CORRUPT ||
             sqlite3_extended_errcode(db) == SQLITE_CANTOPEN_SYMLINK)) {
    NotASettingsFile(path, reason);
  }
  throw IoError(ErrorText("SETTINGS", path, std::string(what) + ": " + reason));
}

// Whether something stands at `path`; FormatError for anything but a regular
// file of one link: a link there (symbolic or hard) is a damaged store, never
// read or written through.
bool FilePresent(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) NotASettingsFile(path, "a symbolic link");
  if (!S_ISREG(st.st_mode)) NotASettingsFile(path, "not a regular file");
  if (st.st_nlink != 1) NotASettingsFile(path, "a file of " + std::to_string(st.st_nlink) + " links");
  return true;
}

// Opens the file `path` names without following a link at its place. The
// folder is the app's own and may be reached through links, so SQLite (which
// refuses a link anywhere in the name) is given the folder's resolved path.
Database Open(const std::string& path, int flags) {
  FilePresent(path);
  std::error_code error;
  const std::filesystem::path file(path);
  const std::filesystem::path folder = std::filesystem::weakly_canonical(file.parent_path(), error);
  const std::string resolved = error ? path : (folder / file.filename()).string();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(resolved.c_str(), &raw, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) Fail(path, "cannot open", db.get());
  sqlite3_busy_timeout(db.get(), 2000);
  return db;
}

Statement Prepare(sqlite3* db, const std::string& path, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) Fail(path, "cannot query", db);
  return Statement(raw);
}

void Execute(sqlite3* db, const std::string& path, const char* sql) {
  Statement statement = Prepare(db, path, sql);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Fail(path, "cannot write", db);
}

constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

// The row's value, or nothing for a kind the store does not hold.
std::optional<Value> ReadValue(sqlite3_stmt* row) {
  switch (sqlite3_column_type(row, 1)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(row, 1)));
    case SQLITE_FLOAT: return Value(static_cast<float>(sqlite3_column_double(row, 1)));
    case SQLITE_TEXT:
      return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                               static_cast<std::size_t>(sqlite3_column_bytes(row, 1))));
    default: return std::nullopt;
  }
}

// The rows a save rewrites: those Load reads.
constexpr const char* kReadable = "typeof(key) = 'text' AND typeof(value) IN ('integer', 'real', 'text')";

// FormatError unless the table `settings` has the columns key and value.
void CheckShape(sqlite3* db, const std::string& path) {
  Statement columns = Prepare(db, path, "SELECT name FROM pragma_table_info('settings')");
  bool key = false;
  bool value = false;
  int rc;
  while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    key = key || (name && ::strcasecmp(name, "key") == 0);
    value = value || (name && ::strcasecmp(name, "value") == 0);
  }
  if (rc != SQLITE_DONE) Fail(path, "cannot read", db);
  if (!key || !value) NotASettingsFile(path, "its table settings has no columns key and value");
}

std::map<std::string, Value> Load(const std::string& path) {
  std::map<std::string, Value> values;
  if (!FilePresent(path)) return values;
  Database db = Open(path, SQLITE_OPEN_READONLY);
  Statement table = Prepare(db.get(), path, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
  const int found = sqlite3_step(table.get());
  if (found == SQLITE_DONE) return values;  // made but never saved
  if (found != SQLITE_ROW) Fail(path, "cannot read", db.get());
  CheckShape(db.get(), path);
  Statement rows = Prepare(db.get(), path, "SELECT key, value FROM settings");
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const bool textKey = sqlite3_column_type(rows.get(), 0) == SQLITE_TEXT;
    const std::string key = textKey ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)),
                                                  static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)))
                                    : "";
    std::optional<Value> value = textKey ? ReadValue(rows.get()) : std::nullopt;
    if (!value) {
      LogWarning(ErrorText("SETTINGS", path,
                           (textKey ? "the value of \"" + key + "\" is" : std::string("a key is")) +
                               " of no known kind; the row is skipped and left in the file"));
      continue;
    }
    values[key] = std::move(*value);
  }
  if (rc != SQLITE_DONE) Fail(path, "cannot read", db.get());
  return values;
}

// The values of the configured folder's file, read at the first use.
std::map<std::string, Value>& Values() {
  Store& store = TheStore();
  const std::string path = SettingsStore::FilePath();
  if (store.path != path) {
    store.values = Load(path);
    store.path = path;
    store.dropSkipped = false;
  }
  return store.values;
}

void Bind(sqlite3_stmt* insert, const Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    sqlite3_bind_int64(insert, 2, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(insert, 2, static_cast<double>(*f));
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

}  // namespace

std::string SettingsStore::FilePath() { return Application::PersistentFolder() + "/settings.sqlite"; }

void SettingsStore::Reload() { TheStore().path.clear(); }

void SettingsStore::SetInt(const std::string& key, std::int32_t value) { Values()[key] = std::int64_t{value}; }
void SettingsStore::SetFloat(const std::string& key, float value) { Values()[key] = value; }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Values()[key] = value; }

std::int32_t SettingsStore::GetInt(const std::string& key, std::int32_t fallback) {
  const auto& values = Values();
  const auto it = values.find(key);
  const auto* i = it == values.end() ? nullptr : std::get_if<std::int64_t>(&it->second);
  const bool fits = i && *i >= INT32_MIN && *i <= INT32_MAX;
  return fits ? static_cast<std::int32_t>(*i) : fallback;
}

float SettingsStore::GetFloat(const std::string& key, float fallback) {
  const auto& values = Values();
  const auto it = values.find(key);
  if (it == values.end()) return fallback;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<float>(*i);
  return fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) {
  const auto& values = Values();
  const auto it = values.find(key);
  const auto* s = it == values.end() ? nullptr : std::get_if<std::string>(&it->second);
  return s ? *s : fallback;
}

bool SettingsStore::HasKey(const std::string& key) { return Values().contains(key); }
void SettingsStore::DeleteKey(const std::string& key) { Values().erase(key); }
void SettingsStore::DeleteAll() {
  Values().clear();
  TheStore().dropSkipped = true;
}

void SettingsStore::Save() {
  const auto& values = Values();
  const bool dropSkipped = TheStore().dropSkipped;
  const std::string path = FilePath();
  MakeFolders(Application::PersistentFolder());
  Database db = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  Execute(db.get(), path, "BEGIN IMMEDIATE");
  try {
    Execute(db.get(), path, kCreate);
    CheckShape(db.get(), path);
    const std::string clear = std::string("DELETE FROM settings") + (dropSkipped ? "" : std::string(" WHERE ") + kReadable);
    Execute(db.get(), path, clear.c_str());
    Statement insert = Prepare(db.get(), path, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    for (const auto& [key, value] : values) {
      sqlite3_reset(insert.get());
      sqlite3_bind_text(insert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      Bind(insert.get(), value);
      if (sqlite3_step(insert.get()) != SQLITE_DONE) Fail(path, "cannot write", db.get());
    }
    Execute(db.get(), path, "COMMIT");
  } catch (...) {
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace engine
