// The settings store: values by kind through a save and a fresh read, keys
// and texts that would break a query built by hand, a process killed after
// its save, and damaged files.
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SettingsStore;
namespace fs = std::filesystem;

// Runs `sql` on the file at `path` (made when missing); each row's columns
// joined by "|", NULL as "NULL".
std::vector<std::string> Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::vector<std::string> rows;
  char* error = nullptr;
  const auto collect = [](void* out, int count, char** values, char**) {
    std::string row;
    for (int i = 0; i < count; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, sql, collect, &rows, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

// Expects `access` to throw the FormatError that names the settings file.
template <class F>
void ExpectNotASettingsFile(F access, const char* what) {
  try {
    access();
    ADD_FAILURE() << what << ": no FormatError";
  } catch (const engine::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("[" + SettingsStore::FilePath() + "] is not a settings file"),
              std::string::npos)
        << what << ": " << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { SettingsStore::Reload(); }
  void TearDown() override { SettingsStore::Reload(); }
  testing_support::TestScene scene;
};

TEST_F(SettingsStoreTest, SavedValuesOfEveryKindReadBackAndUnsavedOnesDoNot) {
  const std::string quoted = "it's \"x\"'); DROP TABLE settings; --";
  SettingsStore::SetInt("UserAgreed", -7);
  SettingsStore::SetFloat("volume", 0.1f);
  SettingsStore::SetString(quoted, quoted);
  SettingsStore::SetString("gone", "x");
  SettingsStore::DeleteKey("gone");
  SettingsStore::Save();
  SettingsStore::SetInt("unsaved", 1);
  SettingsStore::Reload();

  EXPECT_EQ(SettingsStore::GetInt("UserAgreed"), -7);
  EXPECT_EQ(SettingsStore::GetFloat("volume"), 0.1f);
  EXPECT_EQ(SettingsStore::GetFloat("UserAgreed"), -7.0f);  // an integer reads as a float
  EXPECT_EQ(SettingsStore::GetString(quoted), quoted);
  EXPECT_EQ(SettingsStore::GetInt(quoted, 5), 5);  // another kind: the fallback
  EXPECT_FALSE(SettingsStore::HasKey("gone"));
  EXPECT_FALSE(SettingsStore::HasKey("unsaved"));
  SettingsStore::DeleteAll();
  SettingsStore::Save();
  SettingsStore::Reload();
  EXPECT_FALSE(SettingsStore::HasKey("UserAgreed"));
}

TEST_F(SettingsStoreTest, AValueSavedBeforeTheProcessIsKilledSurvives) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore::SetInt("kept", 42);
    SettingsStore::Save();
    SettingsStore::SetInt("lost", 1);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SettingsStore::GetInt("kept"), 42);
  EXPECT_FALSE(SettingsStore::HasKey("lost"));
}

TEST_F(SettingsStoreTest, ADamagedFileIsAFormatErrorNamingIt) {
  testing_support::WriteFile(SettingsStore::FilePath(), std::string(4096, 'x'));
  try {
    SettingsStore::HasKey("UserAgreed");
    ADD_FAILURE() << "a damaged file was read";
  } catch (const engine::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("[" + SettingsStore::FilePath() + "] is not a settings file"),
              std::string::npos)
        << e.what();
  }
}

// A link at the file's place is a damaged store: nothing is read through it,
// and no save writes or makes a file where it points.
TEST_F(SettingsStoreTest, ALinkAtTheFilesPlaceIsADamagedStoreAndNothingIsWrittenThroughIt) {
  testing_support::TempDir outside;
  const std::string file = SettingsStore::FilePath();
  const struct {
    const char* name;
    bool targetExists;
    bool hard;
  } cases[] = {
      {"symbolic link to a file", true, false},
      {"dangling symbolic link", false, false},
      {"hard link", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = outside.File(c.name);
    if (c.targetExists) testing_support::WriteFile(target, "");
    fs::remove(file);
    if (c.hard) {
      fs::create_hard_link(target, file);
    } else {
      fs::create_symlink(target, file);
    }
    SettingsStore::Reload();
    ExpectNotASettingsFile([] { SettingsStore::SetInt("UserAgreed", 1); }, "set");
    ExpectNotASettingsFile([] { SettingsStore::Save(); }, "save");
    EXPECT_EQ(fs::exists(target), c.targetExists);
    if (c.targetExists) {
      EXPECT_EQ(fs::file_size(target), 0u);
    }
  }
}

// A persistent folder reached through a link is the app's own: its store works.
TEST_F(SettingsStoreTest, AFolderReachedThroughALinkHoldsAWorkingStore) {
  testing_support::TempDir real;
  const std::string link = real.File("link");
  fs::create_directories(real.File("folder"));
  fs::create_directory_symlink(real.File("folder"), link);
  engine::Application::MutableSettings().persistentDataPath = link;
  SettingsStore::Reload();
  SettingsStore::SetInt("UserAgreed", 1);
  SettingsStore::Save();
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::GetInt("UserAgreed"), 1);
  EXPECT_TRUE(fs::is_regular_file(real.File("folder/settings.sqlite")));
}

// Rows the store cannot hold are skipped with a warning naming the key, and
// left in the file; an integer past 32 bits is kept whole through a save.
TEST_F(SettingsStoreTest, RowsOfNoKnownKindAreSkippedAndWideIntegersKeptWhole) {
  const std::string file = SettingsStore::FilePath();
  Sql(file,
      "CREATE TABLE settings (key, value);"
      "INSERT INTO settings VALUES ('UserAgreed', 1), ('blob', x'00ff'), ('null', NULL), (NULL, 5),"
      " (x'6b', 6), ('big', 1099511627777), ('gone', 'x');");
  SettingsStore::Reload();
  EXPECT_TRUE(SettingsStore::HasKey("UserAgreed"));
  EXPECT_EQ(SettingsStore::GetInt("UserAgreed"), 1);
  EXPECT_FALSE(SettingsStore::HasKey("blob"));
  EXPECT_FALSE(SettingsStore::HasKey("null"));
  EXPECT_EQ(scene.Logs().Count("\"blob\"", engine::LogType::Warning), 1) << scene.Logs().Dump();
  EXPECT_EQ(scene.Logs().Count("\"null\"", engine::LogType::Warning), 1) << scene.Logs().Dump();
  EXPECT_EQ(scene.Logs().CountOfType(engine::LogType::Warning), 4) << scene.Logs().Dump();
  EXPECT_TRUE(SettingsStore::HasKey("big"));
  EXPECT_EQ(SettingsStore::GetInt("big", -1), -1);  // past 32 bits: not an int
  EXPECT_EQ(SettingsStore::GetFloat("big"), 1099511627777.0f);
  SettingsStore::SetInt("new", 2);
  SettingsStore::DeleteKey("gone");
  SettingsStore::Save();
  EXPECT_EQ(Sql(file, "SELECT quote(key), quote(value) FROM settings ORDER BY quote(key)"),
            (std::vector<std::string>{"'UserAgreed'|1", "'big'|1099511627777", "'blob'|X'00FF'", "'new'|2",
                                      "'null'|NULL", "NULL|5", "X'6B'|6"}));
  SettingsStore::DeleteAll();
  SettingsStore::Save();
  EXPECT_TRUE(Sql(file, "SELECT * FROM settings").empty());
}

// A settings table of another shape is a FormatError at every use.
TEST_F(SettingsStoreTest, ATableOfAnotherShapeIsNotASettingsFile) {
  Sql(SettingsStore::FilePath(), "CREATE TABLE settings (a, b, c); INSERT INTO settings VALUES (1, 2, 3);");
  SettingsStore::Reload();
  ExpectNotASettingsFile([] { SettingsStore::HasKey("UserAgreed"); }, "read");
  ExpectNotASettingsFile([] { SettingsStore::Save(); }, "save");
  EXPECT_EQ(Sql(SettingsStore::FilePath(), "SELECT * FROM settings"), (std::vector<std::string>{"1|2|3"}));
}

}  // namespace
