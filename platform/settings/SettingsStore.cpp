// The settings store over SQLite: a table of key and value, the value's own
// storage class telling its kind (INTEGER, REAL or TEXT).
#include "platform/settings/SettingsStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <variant>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"

namespace engine {
namespace {

using Value = std::variant<std::int32_t, float, std::string>;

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
};

Store& TheStore() {
  static Store store;
  return store;
}

[[noreturn]] void Fail(const std::string& path, std::string_view what, sqlite3* db) {
  const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  if (db && (sqlite3_errcode(db) == SQLITE_NOTADB || sqlite3_errcode(db) == SQLITE_CORRUPT)) {
    throw FormatError("SETTINGS: [" + path + "] is not a settings file: " + reason);
  }
  throw IoError("SETTINGS: [" + path + "] " + std::string(what) + ": " + reason);
}

Database Open(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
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

Value ReadValue(sqlite3_stmt* row, const std::string& path, const std::string& key) {
  switch (sqlite3_column_type(row, 1)) {
    case SQLITE_INTEGER: return static_cast<std::int32_t>(sqlite3_column_int(row, 1));
    case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(row, 1));
    case SQLITE_TEXT:
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                         static_cast<std::size_t>(sqlite3_column_bytes(row, 1)));
    default: throw FormatError("SETTINGS: [" + path + "] the value of \"" + key + "\" is of no known kind");
  }
}

std::map<std::string, Value> Load(const std::string& path) {
  std::map<std::string, Value> values;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return values;
  Database db = Open(path, SQLITE_OPEN_READONLY);
  Statement table = Prepare(db.get(), path, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
  const int found = sqlite3_step(table.get());
  if (found == SQLITE_DONE) return values;  // made but never saved
  if (found != SQLITE_ROW) Fail(path, "cannot read", db.get());
  Statement rows = Prepare(db.get(), path, "SELECT key, value FROM settings");
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
    values[key] = ReadValue(rows.get(), path, key);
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
  }
  return store.values;
}

void Bind(sqlite3_stmt* insert, const Value& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(insert, 2, *i);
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

void SettingsStore::SetInt(const std::string& key, std::int32_t value) { Values()[key] = value; }
void SettingsStore::SetFloat(const std::string& key, float value) { Values()[key] = value; }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Values()[key] = value; }

std::int32_t SettingsStore::GetInt(const std::string& key, std::int32_t fallback) {
  const auto& values = Values();
  const auto it = values.find(key);
  const auto* i = it == values.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
  return i ? *i : fallback;
}

float SettingsStore::GetFloat(const std::string& key, float fallback) {
  const auto& values = Values();
  const auto it = values.find(key);
  if (it == values.end()) return fallback;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  if (const auto* i = std::get_if<std::int32_t>(&it->second)) return static_cast<float>(*i);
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
void SettingsStore::DeleteAll() { Values().clear(); }

void SettingsStore::Save() {
  const auto& values = Values();
  const std::string path = FilePath();
  MakeFolders(Application::PersistentFolder());
  Database db = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  Execute(db.get(), path, "BEGIN IMMEDIATE");
  try {
    Execute(db.get(), path, kCreate);
    Execute(db.get(), path, "DELETE FROM settings");
    Statement insert = Prepare(db.get(), path, "INSERT INTO settings (key, value) VALUES (?1, ?2)");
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
