// Comparing a local manifest with the server's: counts, 32-bit byte sums and
// the marks and entries the local manifest gains.
#include <gtest/gtest.h>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "tests/launcher/FileMgrFixture.h"

namespace manifest_testing {
namespace {

using Launcher::FileMgr;
using Lines = std::vector<std::string>;

struct CompareCase {
  const char* what;
  std::vector<Entry> local, server;
  std::int32_t count, totalBytes;
  Lines localAfter;  // "NM SD SI ST SZ"
};

const CompareCase kFastCases[] = {
    {"equal manifests clear old marks",
     {{"a", "/", "s1", 1, 10}, {"b", "/sub/", "s2", 0, 20}},
     {{"a", "/", "s1", 0, 10}, {"b", "/other/", "s2", 0, 20}},
     0, 0,
     {"a / s1 0 10", "b /sub/ s2 0 20"}},
    {"a file missing locally is added under \"/\"",
     {{"a", "/", "s1", 0, 10}},
     {{"a", "/", "s1", 0, 10}, {"new", "/x/", "s9", 0, 99}},
     1, 99,
     {"a / s1 0 10", "new /  1 0"}},
    {"a changed file is marked",
     {{"a", "/", "s1", 0, 10}, {"b", "/", "s2", 0, 20}},
     {{"a", "/", "s1", 0, 10}, {"b", "/", "s3", 0, 25}},
     1, 25,
     {"a / s1 0 10", "b / s2 1 20"}},
    {"a changed file under another sub-directory gains an entry under \"/\"",
     {{"a", "/sub/", "s1", 0, 10}},
     {{"a", "/sub/", "s2", 0, 12}},
     1, 12,
     {"a /sub/ s1 0 10", "a /  1 0"}},
    {"a server name listed twice counts twice and adds once",
     {},
     {{"a", "/", "s1", 0, 10}, {"a", "/", "s1", 0, 10}},
     2, 20,
     {"a /  1 0"}},
    {"a local entry the server does not list stays",
     {{"gone", "/", "s1", 1, 10}},
     {},
     0, 0,
     {"gone / s1 0 10"}},
    {"the byte sum saturates at the 32-bit limit",
     {},
     {{"a", "/", "s1", 0, 2147483647}, {"b", "/", "s2", 0, 2147483647}},
     2, 2147483647,
     {"a /  1 0", "b /  1 0"}},
};

TEST_F(FileMgrTest, FastCompareMarksByName) {
  for (const CompareCase& c : kFastCases) {
    FileMgr local = Manager(ManifestJson(c.local));
    const FileMgr server = Manager(ManifestJson(c.server));
    std::int32_t total = 123;
    EXPECT_EQ(FileMgr::FileMgrFastCompare(local, server, total, true), c.count) << c.what;
    EXPECT_EQ(total, c.totalBytes) << c.what;
    EXPECT_EQ(Summary(local), c.localAfter) << c.what;
  }
}

TEST_F(FileMgrTest, FastCompareWithoutMarkingOnlyCounts) {
  FileMgr local = Manager(ManifestJson({{"a", "/", "s1", 1, 10}}));
  const FileMgr server = Manager(ManifestJson({{"a", "/", "s2", 0, 30}, {"b", "/", "s", 0, 5}}));
  std::int32_t total = 0;
  EXPECT_EQ(FileMgr::FileMgrFastCompare(local, server, total, false), 2);
  EXPECT_EQ(total, 35);
  EXPECT_EQ(Summary(local), Lines{"a / s1 1 10"});
}

TEST_F(FileMgrTest, FastCompareFailsBeforeMarkingAnything) {
  const FileMgr server = Manager(ManifestJson({{"a", "/", "s2", 0, 30}, {"c", "/", "s", 0, 5}}));
  const Lines before = {"a / s1 1 10", "b / s 1 1", "a /sub/ s1 0 10"};
  FileMgr twice = Manager(ManifestJson({{"a", "/", "s1", 1, 10}, {"b", "/", "s", 1, 1},
                                        {"a", "/sub/", "s1", 0, 10}}));
  std::int32_t total = 0;
  EXPECT_THROW(FileMgr::FileMgrFastCompare(twice, server, total, true), engine::FormatError);
  EXPECT_EQ(Summary(twice), before);

  // A server entry whose size is no integer fails even when its file is unchanged.
  FileMgr local = Manager(ManifestJson({{"a", "/", "s1", 1, 10}}));
  const FileMgr badSize = Manager("{'Files':[{'NM':'a','SD':'/','SI':'s1','ST':0,'SZ':'ten'}]}");
  EXPECT_THROW(FileMgr::FileMgrFastCompare(local, badSize, total, true), engine::FormatError);
  EXPECT_EQ(Summary(local), Lines{"a / s1 1 10"});
}

TEST_F(FileMgrTest, CompareMarksBySubDirectoryAndName) {
  FileMgr local = Manager(ManifestJson({{"a", "/", "s1", 1, 10}, {"b", "/x/", "s2", 0, 20},
                                        {"c", "/", "s3", 0, 30}}));
  const FileMgr server = Manager(ManifestJson({{"a", "/", "s1", 0, 10}, {"b", "/x/", "s9", 0, 21},
                                               {"c", "/y/", "s3", 0, 31}, {"c", "/y/", "s3", 0, 31}}));
  std::int32_t total = 0;
  EXPECT_EQ(FileMgr::FileMgrCompare(local, server, total), 3);
  EXPECT_EQ(total, 21 + 31 + 31);  // the second "c" finds the added entry, whose sign is ""
  EXPECT_EQ(Summary(local), (Lines{"a / s1 0 10", "b /x/ s2 1 20", "c / s3 0 30", "c /y/  1 0"}));
  FileMgr::FileMgrDelUnUsedForLocal(local, server, "AssetsBundles");
  EXPECT_EQ(Summary(local).size(), 4u);
}

}  // namespace
}  // namespace manifest_testing
