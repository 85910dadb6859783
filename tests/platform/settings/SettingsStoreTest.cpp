// The settings store: values by kind through a save and a fresh read, keys
// and texts that would break a query built by hand, a process killed after
// its save, and damaged files.
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/engine/Errors.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SettingsStore;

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

}  // namespace
