// The verdict's store check: a server manifest against a store folder, file
// by file, at the place the resource download stores each file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/crypto/Md5.h"
#include "player/StoreCheck.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sixteen bytes long, which is the "SZ" the manifests below state; a change of this text has to
// keep the two in step.
const std::string kContent = "the file's bytes";

// One case of the table. The arrange member is a plain function pointer, so its lambdas cannot
// capture anything and get both folders as arguments. The name also becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct StoreRow {
  const char* name;
  std::string entry;                    // the manifest's one entry ("{sign}" is the content's MD5)
  void (*arrange)(const fs::path& store, const fs::path& outside);
  std::vector<std::string> mismatches;  // each begins so; none when the store matches
  // How many entries the check counts. An entry it reports as unusable still counts, while one
  // with a null name does not.
  int entries;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const StoreRow& row, std::ostream* os) { *os << row.name; }

// The parent folders are made here because the test itself creates no store folder. In the rows
// whose arrange does nothing, the check therefore runs on a store that does not exist.
void Put(const fs::path& path, const std::string& content = kContent) {
  fs::create_directories(path.parent_path());
  testing_support::WriteFile(path, content);
}

// An expected "entry 1 (" fixes just the position, counted from 1, and leaves the reason after it
// open. In the row with "../a.bin" the right bytes lie exactly where that name leads, so the
// mismatch shows that the name itself is refused, not that a file was absent.
const StoreRow kRows[] = {
    {"Matches", R"({"NM":"a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { Put(store / "a.bin"); }, {}, 1},
    // The resource download stores a file under "/" and its name, whatever the entry's "SD".
    {"UnderItsNameWhateverTheSubDirectory", R"({"NM":"a.bin","SD":"/x/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { Put(store / "a.bin"); }, {}, 1},
    {"NameWithAFolder", R"({"NM":"d/a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { Put(store / "d" / "a.bin"); }, {}, 1},
    {"Missing", R"({"NM":"a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path&, const fs::path&) {}, {"a.bin (missing)"}, 1},
    {"Differs", R"({"NM":"a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { Put(store / "a.bin", "other bytes"); }, {"a.bin (differs)"}, 1},
    {"AFolderWhereTheFileBelongs", R"({"NM":"a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { fs::create_directories(store / "a.bin"); },
     {"a.bin (not a regular file)"}, 1},
    {"ALinkToTheRightBytesOutside", R"({"NM":"a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path& outside) {
       // The link's target holds the right bytes, so a check that followed the link would find a
       // matching MD5; the row demands that it is reported all the same.
       Put(outside / "a.bin");
       // Put made just the outside folder, and create_symlink does not create missing parents.
       fs::create_directories(store);
       fs::create_symlink(outside / "a.bin", store / "a.bin");
     },
     {"a.bin (not a regular file)"}, 1},
    {"ANameLeavingTheStore", R"({"NM":"../a.bin","SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { Put(store.parent_path() / "a.bin"); }, {"entry 1 ("}, 1},
    {"AnEntryWithoutASign", R"({"NM":"a.bin","SD":"/","ST":0,"SZ":16})",
     [](const fs::path& store, const fs::path&) { Put(store / "a.bin"); }, {"entry 1 ("}, 1},
    {"ANullNameIsSkipped", R"({"NM":null,"SD":"/","SI":"{sign}","ST":0,"SZ":16})",
     [](const fs::path&, const fs::path&) {}, {}, 0},
};

class StoreCheckTest : public ::testing::TestWithParam<StoreRow> {};

TEST_P(StoreCheckTest, ComparesEachListedFileWhereTheDownloadStoresIt) {
  const StoreRow& row = GetParam();
  testing_support::TempDir temp;
  // Two levels below the temporary folder, so that a file placed beside the store for "../a.bin"
  // still lies inside it and is removed with it.
  const fs::path store = temp.Path() / "data" / "BundleDB";
  row.arrange(store, temp.Path() / "outside");
  std::string entry = row.entry;
  // The row without a sign has no placeholder and passes unchanged. Elsewhere the six characters
  // of "{sign}" give way to the digest, computed here so that the table holds no hash.
  if (const auto at = entry.find("{sign}"); at != std::string::npos) {
    entry.replace(at, 6, engine::crypto::Md5Hex(kContent));
  }
  Launcher::FileMgr server;
  ASSERT_TRUE(server.InitWithString("{\"VerNum\":1,\"Files\":[" + entry + "]}"));

  const player::StoreCheck check = player::CheckStore(server, store.string());
  EXPECT_EQ(check.entries, row.entries);
  // The sizes must agree before the loop, which indexes both lists with the same i.
  ASSERT_EQ(check.mismatches.size(), row.mismatches.size()) << ::testing::PrintToString(check.mismatches);
  for (std::size_t i = 0; i < row.mismatches.size(); ++i) {
    EXPECT_TRUE(check.mismatches[i].starts_with(row.mismatches[i])) << check.mismatches[i];
  }
  // A store matches exactly when nothing is listed as a mismatch, so the null-name row matches
  // with zero entries checked.
  EXPECT_EQ(check.Matches(), row.mismatches.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCheckTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StoreRow>& row) { return row.param.name; });

}  // namespace

namespace {

// A file verified in this run is trusted only while it is the very file it
// was then: changed afterwards, even to the same size, it is hashed again.
TEST(StoreCheckVerified, AFileChangedSinceItsVerificationIsHashedAgain) {
  testing_support::TempDir temp;
  const fs::path store = temp.Path() / "BundleDB";
  Put(store / "a.bin");
  Launcher::FileMgr server;
  ASSERT_TRUE(server.InitWithString(R"({"VerNum":1,"Files":[{"NM":"a.bin","SD":"/","SI":")" +
                                    engine::crypto::Md5Hex(kContent) + R"(","ST":0,"SZ":16}]})"));
  const std::string path = (store / "a.bin").string();
  // The identity is taken while the file still holds the right bytes. Calling value() throws, and
  // so fails the test, if the file has none.
  const player::VerifiedFiles verified{{path, player::IdentityOf(path).value()}};
  EXPECT_TRUE(player::CheckStore(server, store.string(), verified).Matches());

  // Removing the file first makes the next Put create a new one instead of rewriting the old one
  // in place.
  fs::remove(path);
  Put(store / "a.bin", std::string(kContent.size(), 'x'));  // another file of the same size
  // The same map is passed again, now with an outdated identity. Sixteen times 'x' keeps the size,
  // so a comparison of sizes alone would let the file through.
  const player::StoreCheck check = player::CheckStore(server, store.string(), verified);
  ASSERT_EQ(check.mismatches.size(), 1u);
  EXPECT_EQ(check.mismatches[0], "a.bin (differs)");
}

}  // namespace
