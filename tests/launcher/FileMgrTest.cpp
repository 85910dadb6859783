// The manifest: reading, version numbers, the written form, entry queries and updates.
#include "launcher/FileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Errors.h"
#include "tests/launcher/FileMgrFixture.h"

namespace manifest_testing {
namespace {

using Launcher::FileMgr;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Two signs that differ, so that a test can tell which one was kept or written.
const char kSignA[] = "0123456789abcdef0123456789abcdef";
const char kSignB[] = "fedcba9876543210fedcba9876543210";

// The written form in full: one key to a line, a blank line after the opening bracket, then one
// entry to a line, with commas between entries only. Within an entry the keys have a fixed order,
// with "DLSI" between "SD" and "SI". Other tests build on this layout, so a change here is a
// change of format.
const char kWorkedExample[] =
    "{\n"
    "\"Size\":2048,\n"
    "\"VerNum\":7,\n"
    "\"Files\":[\n"
    "\n"
    "{\"NM\":\"bgloading.orbel\",\"SD\":\"/\",\"SI\":\"0123456789abcdef0123456789abcdef\",\"ST\":0,"
    "\"SZ\":1024},\n"
    "{\"NM\":\"launcherui.orbel\",\"SD\":\"/\",\"DLSI\":\"fedcba9876543210fedcba9876543210\","
    "\"SI\":\"0123456789abcdef0123456789abcdef\",\"ST\":1,\"SZ\":1024}\n"
    "]}\n";

TEST_F(FileMgrTest, WritesTheTwoFileManifestByteForByte) {
  // Keys in another order, single quotes and a LauncherVerNum, which is dropped.
  const FileMgr manager = Manager(
      "{'LauncherVerNum':3000,'Files':[{'SZ':1024,'ST':0,'SI':'" + std::string(kSignA) +
      "','SD':'/','NM':'bgloading.orbel'},{'DLSI':'" + kSignB + "','NM':'launcherui.orbel',"
      "'SD':'/','SI':'" + kSignA + "','ST':1,'SZ':1024}],'VerNum':7,'Size':2048}");
  EXPECT_EQ(Written(manager), kWorkedExample);
  EXPECT_EQ(Written(Manager(kWorkedExample)), kWorkedExample);  // and it reads back the same
}

// An empty text is not a parse failure but stands for a manifest with no entries and all numbers
// 0.
TEST_F(FileMgrTest, EmptyTextIsTheDefaultManifest) {
  const FileMgr manager = Manager("");
  EXPECT_EQ(manager.GetVerNum(), 0);
  EXPECT_EQ(manager.GetLauncherVerNum(), 0);
  EXPECT_TRUE(manager.Entries().empty());
  // With no entries the blank line and the closing bracket's own line are still written.
  EXPECT_EQ(Written(manager), "{\n\"Size\":0,\n\"VerNum\":0,\n\"Files\":[\n\n]}\n");
}

TEST_F(FileMgrTest, SingleQuotedTextReadsLikeDoubleQuoted) {
  const std::string single = ManifestJson({{"a.orbel", "/", kSignA, 1, 5}});
  std::string dbl = single;
  // Swapping every quote works because no name or sign in this manifest contains an apostrophe.
  std::replace(dbl.begin(), dbl.end(), '\'', '"');
  EXPECT_EQ(Written(Manager(single)), Written(Manager(dbl)));
  EXPECT_EQ(Summary(Manager(single)), Summary(Manager(dbl)));
}

TEST_F(FileMgrTest, VersionNumbersReadIntegersAndQuotedIntegers) {
  EXPECT_EQ(Manager("{'VerNum':'12','LauncherVerNum':'3001','Files':[]}").GetVerNum(), 12);
  EXPECT_EQ(Manager("{'VerNum':'12','LauncherVerNum':'3001','Files':[]}").GetLauncherVerNum(), 3001);
  // A missing number reads as 0, whereas one that is present but not an integer, such as '7a' or
  // 7.5, is an error.
  EXPECT_EQ(Manager("{'Files':[]}").GetVerNum(), 0);
  EXPECT_THROW(Manager("{'VerNum':'7a'}").GetVerNum(), engine::FormatError);
  EXPECT_THROW(Manager("{'VerNum':7.5}").GetVerNum(), engine::FormatError);
  FileMgr manager = Manager("{'Size':'10','VerNum':'5','Files':[]}");
  manager.SetVerNum(9);
  EXPECT_EQ(manager.GetVerNum(), 9);
  // Quoted numbers are read but written back bare: '10' comes out as 10. The version is the one
  // set above, not the 5 that was loaded.
  EXPECT_EQ(Written(manager), "{\n\"Size\":10,\n\"VerNum\":9,\n\"Files\":[\n\n]}\n");
}

TEST_F(FileMgrTest, DownloadSignIsWrittenOnlyWhileMarked) {
  // Both managers hold the same download sign and differ only in the state, so the state alone
  // decides whether it is written.
  const FileMgr marked = Manager(ManifestJson({{"a", "/", kSignA, 1, 5, kSignB}}));
  const FileMgr done = Manager(ManifestJson({{"a", "/", kSignA, 0, 5, kSignB}}));
  // The search text includes the neighbouring keys, so it checks the place of "DLSI" as well as
  // its presence.
  EXPECT_NE(Written(marked).find(std::string("\"SD\":\"/\",\"DLSI\":\"") + kSignB + "\",\"SI\""),
            std::string::npos);
  EXPECT_EQ(Written(done).find("DLSI"), std::string::npos);
}

TEST_F(FileMgrTest, HolesAndNullNamesAreNotWritten) {
  // Of five slots only "a" is left to write: two are null, one has a null name, and "b" becomes a
  // hole below. No comma may follow "a", although slots come after it. "Size" is written as
  // loaded, not added up from the entries.
  FileMgr manager = Manager("{'Size':1,'VerNum':2,'Files':[null,{'NM':null,'SD':'/','SI':'',"
                            "'ST':0,'SZ':0},{'NM':'a','SD':'/','SI':'s','ST':0,'SZ':3},"
                            "{'NM':'b','SD':'/','SI':'s','ST':0,'SZ':4},null]}");
  manager.DelFile("/", "b");
  EXPECT_EQ(Written(manager),
            "{\n\"Size\":1,\n\"VerNum\":2,\n\"Files\":[\n\n"
            "{\"NM\":\"a\",\"SD\":\"/\",\"SI\":\"s\",\"ST\":0,\"SZ\":3}\n]}\n");
}

TEST_F(FileMgrTest, NamesNeedingEscapesWriteAReadableManifest) {
  FileMgr manager = Manager("");
  // The name mixes a quote, a backslash, a line break, a control character and text beyond ASCII.
  // The space after \x01 ends that escape.
  const std::string odd = "quote\" back\\slash\nline\x01 中文.orbel";
  // The size does not fit in 32 bits, so it is read back below with AsInt64.
  manager.AddFile("/sub \"dir\"/", odd, 70000000000, "s\\i", 1);
  const FileMgr reread = Manager(Written(manager));
  ASSERT_TRUE(reread.HasFile("/sub \"dir\"/", odd));
  EXPECT_EQ(reread.GetFile("/sub \"dir\"/", odd)->Get("SI")->AsString(), "s\\i");
  EXPECT_EQ(reread.GetFile("/sub \"dir\"/", odd)->Get("SZ")->AsInt64(), 70000000000);
}

// Each write reuses the text of entries unchanged since the last one. Every
// way of changing an entry, through the manager or on the shared tree, must
// show in the next write exactly as in the write of a manager that never
// wrote before.
TEST_F(FileMgrTest, RewritesShowEveryChangeSinceTheLastWrite) {
  // The slots matter later, where changes address them by number: a is 0, b is 1, c is 2, and the
  // "d" added on the way becomes 3.
  const std::string original =
      ManifestJson({{"a", "/", kSignA, 0, 1}, {"b", "/", kSignA, 1, 2, kSignB}, {"c", "/x/", kSignA, 0, 3}});
  const FileMgr server = Manager(ManifestJson({{"a", "/", kSignB, 0, 10}, {"c", "/x/", kSignB, 0, 30}}));
  using engine::json::MakeInt;
  using engine::json::MakeString;
  // The list must keep its order. The changes are applied one on top of another, and the last one
  // uses slot 3, which exists only after "added" has run.
  const std::vector<std::pair<const char*, std::function<void(FileMgr&)>>> changes = {
      {"marked", [](FileMgr& m) { m.SetFileState("/", "a", FileMgr::FileState::NeedUpdate); }},
      {"updated from the server", [&](FileMgr& m) { m.UpdateFileInfor("/", "a", server); }},
      {"sign recorded", [&](FileMgr& m) { m.SetFileDownLoadSign("/x/", "c", server); }},
      {"done", [](FileMgr& m) { m.SetFileState("/", "b", FileMgr::FileState::None); }},
      {"added", [](FileMgr& m) { m.AddFile("/", "d", 4, "s", 1); }},
      {"deleted", [](FileMgr& m) { m.DelFile("/", "a"); }},
      {"a member set on the tree", [](FileMgr& m) { m.Entries()[1]->Set("SI", MakeString("set")); }},
      {"a name and a state set on the tree",
       [](FileMgr& m) {
         m.Entries()[2]->Set("NM", MakeString("c2"));
         m.Entries()[2]->Set("ST", MakeInt(0));
       }},
      {"a key removed and added again",
       [](FileMgr& m) {
         // The same node is put back, so the entry ends with the values it had. The write must
         // cope with a key that went away and returned.
         const engine::json::NodePtr size = m.Entries()[1]->Get("SZ");
         m.Entries()[1]->Remove("SZ");
         m.Entries()[1]->Set("SZ", size);
       }},
      {"a name made null", [](FileMgr& m) { m.Entries()[3]->Set("NM", engine::json::MakeNull()); }},
  };
  FileMgr rewritten = Manager(original);
  // This first write is what gives the manager texts to reuse. Without it, the first round would
  // compare two managers that had both never written.
  Written(rewritten);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(changes[i].first);
    changes[i].second(rewritten);
    FileMgr fresh = Manager(original);
    // Replays the changes up to and including this one on a new manager, with no write in between.
    // For i = 2 that is "marked", "updated from the server" and "sign recorded".
    for (std::size_t j = 0; j <= i; ++j) changes[j].second(fresh);
    EXPECT_EQ(Written(rewritten), Written(fresh));
  }
}

TEST_F(FileMgrTest, FailedWritesKeepTheOldManifest) {
  const std::string path = FileMgr::GetLocalSavePathOfFilesIni();
  WriteFile(path, "old manifest");
  // The numbers at the top are fine and the state of the entry is not, so this failure comes while
  // the entries are being put into text.
  const FileMgr unreadable = Manager("{'Size':0,'VerNum':1,'Files':[{'NM':'a','SD':'/','SI':'s',"
                                     "'ST':'x','SZ':1}]}");
  EXPECT_THROW(unreadable.FlushConfig(path), engine::FormatError);
  // This manifest has no "Size". Unlike a missing version number when it is asked for, that is an
  // error.
  EXPECT_THROW(Manager("{'VerNum':1,'Files':[]}").FlushConfig(path), engine::NotFoundError);

  // A plain file in place of the temporary folder makes it impossible to write the new text, and
  // the old manifest must still be there afterwards.
  WriteFile(FileMgr::GetLocalTempPath(), "a file where the temporary folder belongs");
  EXPECT_THROW(Manager("").FlushConfig(path), engine::IoError);
  EXPECT_EQ(ReadFile(path), "old manifest");
  // The obstacle has to go before the successful write further down, which needs that folder.
  std::filesystem::remove(FileMgr::GetLocalTempPath());

  // Now the target's own folder cannot exist, because its parent path is a file.
  WriteFile(dir.File("plain"), "a file, not a folder");
  EXPECT_THROW(Manager("").FlushConfig(dir.File("plain/files.ini")), engine::IoError);

  Manager("").FlushConfig(path);  // and a write that succeeds leaves no temporary file
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Store())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"files.ini"});
  // Both places are looked at: the store may hold only the manifest, and the temporary folder
  // nothing left from this write or from the failed ones.
  EXPECT_TRUE(testing_support::LeftoverTemporaryFiles(FileMgr::GetLocalTempPath()).empty());
  EXPECT_NE(ReadFile(path), "old manifest");
}

// The error of reading `key`'s value in `entry` as the writer reads it.
std::string ReadingError(const std::string& entry, const std::string& key) {
  const engine::json::NodePtr value = engine::json::Parse(entry)->Get(key);
  try {
    // Only the error is of interest, so the value is cast away. Each key is read by the method
    // that fits its type: "ST" in 32 bits, "SZ" in 64, the others as text.
    if (key == "ST") (void)value->AsInt();
    if (key == "SZ") (void)value->AsInt64();
    if (key != "ST" && key != "SZ") (void)value->AsString();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Stands for a mistake in the table: if the named value can be read after all, this text will
  // not match any failure.
  return "readable";
}

TEST_F(FileMgrTest, MalformedEntriesFailTheWriteAtTheFirstKeyRead) {
  // Keys are read "NM" (for null), "ST", "NM", "SD", "DLSI", "SI", "SZ": with two
  // keys wrong, the first of them names the failure. Expected: the message of a
  // missing key, or the key whose value has the wrong kind.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{'SD':'/','SI':'','ST':0,'SZ':0}", "JSON: key \"NM\" not found"},
      {"{'NM':'a','SI':'','SZ':0}", "JSON: key \"ST\" not found"},
      {"{'NM':5,'SD':'/','SI':'','ST':'x','SZ':0}", "ST"},
      {"{'NM':5,'SI':'','ST':0,'SZ':0}", "NM"},
      {"{'NM':'a','SZ':0,'ST':1}", "JSON: key \"SD\" not found"},
      {"{'NM':'a','SD':'/','ST':1,'DLSI':3}", "DLSI"},
      {"{'NM':'a','SD':'/','ST':0,'DLSI':3}", "JSON: key \"SI\" not found"},
      {"{'NM':'a','SD':'/','SI':'','ST':0}", "JSON: key \"SZ\" not found"},
      {"{'NM':'a','SD':'/','SI':'','ST':0,'SZ':'1.5'}", "SZ"},
      {"7", "JSON: expected an object, got integer"},
  };
  // The second member is either a whole message, starting with "JSON:", or the name of the key
  // that is wrong. Two rows with 'DLSI':3 belong together: at state 1 it is the failure, at state
  // 0 it is not read and the missing "SI" is reported.
  for (const auto& c : cases) {
    // A good entry comes first, so the failure happens after one entry has already been handled.
    const FileMgr manager = Manager("{'Size':0,'VerNum':1,'Files':[{'NM':'ok','SD':'/','SI':'','ST':0,'SZ':0}," +
                                    c.first + "]}");
    std::string failure = "no failure";
    try {
      manager.FlushConfig(dir.File("written/files.ini"));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // A key's name is turned into the message its value really gives. For 'NM':5 with 'ST':'x'
    // this is the error of reading 'x' as a number, which proves that "ST" was read before "NM"
    // was taken as text.
    EXPECT_EQ(failure, c.second.starts_with("JSON:") ? c.second : ReadingError(c.first, c.second)) << c.first;
  }
}

TEST_F(FileMgrTest, WritingCreatesTheMissingFolder) {
  // Neither "new" nor "deeper" exists, so more than one level has to be made.
  const std::string path = dir.File("new/deeper/files.ini");
  Manager("").FlushConfig(path);
  EXPECT_EQ(ReadFile(path), "{\n\"Size\":0,\n\"VerNum\":0,\n\"Files\":[\n\n]}\n");
}

TEST_F(FileMgrTest, FailedParseLogsAndKeepsTheManifest) {
  FileMgr manager = Manager("{'VerNum':4,'Files':[]}");
  EXPECT_FALSE(manager.InitWithString("{'VerNum':"));
  // No text at all is a failure, unlike the empty text, which gives the default manifest.
  EXPECT_FALSE(manager.InitWithString(std::nullopt));
  EXPECT_EQ(manager.GetVerNum(), 4);
  // Two lines for each of the two failures: first the text that was given, then the reason. For
  // the absent text the first line ends after the equals sign.
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_EQ(logs[0], "Error: InitWithString Error: jsonStr={'VerNum':");
  EXPECT_TRUE(logs[1].starts_with("Error: InitWithString exp=JSON: cannot parse: * Line 1"))
      << logs[1];
  EXPECT_EQ(logs[2], "Error: InitWithString Error: jsonStr=");

  // A manager that has never held a manifest cannot answer at all, and throws. That differs from a
  // manifest without a version number, which reads as 0.
  FileMgr empty;
  EXPECT_FALSE(empty.InitWithString("[1,"));
  EXPECT_THROW(empty.GetVerNum(), engine::StateError);
  EXPECT_THROW(empty.GetFile("/", "a"), engine::StateError);
}

TEST_F(FileMgrTest, EntryQueries) {
  const FileMgr manager = Manager(ManifestJson({{"a", "/sub/", "s1", 1, 10},
                                                {"a", "/", "s2", 0, 20},
                                                {"a", "/", "s3", 1, 30},
                                                {"big", "/", "s4", 0, 3000000000}}));
  EXPECT_EQ(manager.GetFile("/", "a")->Get("SI")->AsString(), "s2");  // the first match
  // The sub-directory is compared as a whole text, so leaving out the closing slash finds nothing.
  // Names are compared with regard to case, as the next line shows.
  EXPECT_EQ(manager.GetFile("/sub", "a"), nullptr);
  EXPECT_FALSE(manager.HasFile("/", "A"));
  EXPECT_EQ(manager.GetFileSizeFromConfig("/", "a"), 20);
  // An entry that is not there has size 0 and raises no error.
  EXPECT_EQ(manager.GetFileSizeFromConfig("/", "missing"), 0);
  // 3000000000 is more than 2147483647, the largest signed 32-bit number. It is refused and not
  // cut down to a wrong size.
  EXPECT_THROW(manager.GetFileSizeFromConfig("/", "big"), engine::FormatError);  // past 32 bits
  std::string subDir;
  // Slots 0 and 2 are marked and the lower one wins. Its sub-directory comes back through the
  // argument.
  EXPECT_EQ(manager.GetUpdateFilePath(subDir), "a");
  EXPECT_EQ(subDir, "/sub/");
  EXPECT_TRUE(manager.IsNeedDownloadPatch());
}

TEST_F(FileMgrTest, NoMarkedEntryGivesNoPath) {
  FileMgr manager = Manager(ManifestJson({{"a", "/", "s1", 1, 10}}));
  manager.SetStateForAll(FileMgr::FileState::None);
  // Filled beforehand to show that a search without a result empties the argument and does not
  // leave the caller with an old sub-directory.
  std::string subDir = "left over";
  EXPECT_EQ(manager.GetUpdateFilePath(subDir), std::nullopt);
  EXPECT_EQ(subDir, "");
  EXPECT_FALSE(manager.IsNeedDownloadPatch());
}

TEST_F(FileMgrTest, DownloadSignIsRecordedOncePerPairOfManagers) {
  FileMgr local = Manager(ManifestJson({{"a", "/", kSignA, 1, 5, kSignB}}));
  const FileMgr server = Manager(ManifestJson({{"a", "/", kSignB, 0, 5}}));
  // The recorded text equals the server's sign, but it is a node of its own.
  EXPECT_TRUE(local.SetFileDownLoadSign("/", "a", server));
  EXPECT_EQ(local.GetFile("/", "a")->Get("DLSI"), server.GetFile("/", "a")->Get("SI"));
  EXPECT_FALSE(local.SetFileDownLoadSign("/", "a", server));
  const FileMgr reloaded = Manager(ManifestJson({{"a", "/", kSignB, 0, 5}}));
  // The reloaded manifest has the same text in a new node, so the sign is recorded again. The
  // repeat with the unchanged server just above gave false.
  EXPECT_TRUE(local.SetFileDownLoadSign("/", "a", reloaded));
  EXPECT_FALSE(local.SetFileDownLoadSign("/", "missing", server));
  // The name alone is not enough: "a" exists on both sides, but not under "/sub/".
  EXPECT_FALSE(local.SetFileDownLoadSign("/sub/", "a", server));
}

TEST_F(FileMgrTest, UpdatesTakeTheServersNodes) {
  FileMgr local = Manager(ManifestJson({{"a", "/", "", 1, 0}, {"b", "/", "old", 0, 1}}));
  const FileMgr server = Manager(ManifestJson({{"a", "/", kSignA, 0, 77}}));
  local.UpdateFileInfor("/", "a", server);
  local.UpdateFileInfor("/", "b", server);  // not on the server: unchanged
  local.SetFileState("/", "a", FileMgr::FileState::None);
  // Setting the state of an entry that does not exist does nothing and adds no entry, as the two
  // lines of the summary show.
  local.SetFileState("/", "missing", FileMgr::FileState::NeedUpdate);
  // Both sides now share these nodes; they are not copies. A change made inside such a node would
  // show in both manifests.
  EXPECT_EQ(local.GetFile("/", "a")->Get("SI"), server.GetFile("/", "a")->Get("SI"));
  EXPECT_EQ(local.GetFile("/", "a")->Get("SZ"), server.GetFile("/", "a")->Get("SZ"));
  EXPECT_EQ(Summary(local), (std::vector<std::string>{std::string("a / ") + kSignA + " 0 77",
                                                      "b / old 0 1"}));
}

TEST_F(FileMgrTest, AddAndDeleteEntries) {
  // "Files" is present but null. Setting all states accepts that, and the first AddFile creates
  // the list.
  FileMgr manager = Manager("{'Size':0,'VerNum':1,'Files':null}");
  manager.SetStateForAll(FileMgr::FileState::NeedUpdate);  // nothing to set
  manager.AddFile("/", "a", 5, "s", 1);
  manager.AddFile("/x/", "a", 6, "t", 0);
  // AddFile does not look for an existing entry, so "/" "a" is now there twice, in slots 0 and 2.
  manager.AddFile("/", "a", 7, "u", 0);
  EXPECT_EQ(manager.GetFile("/", "a")->Keys(),
            (std::vector<std::string>{"NM", "SD", "SI", "ST", "SZ"}));
  // Held across the delete to see what becomes of the node: it is emptied as well as taken off the
  // list, so anyone still holding it is left with an object without keys.
  const auto first = manager.GetFile("/", "a");
  manager.DelFile("/", "a");  // every exact match goes, leaving holes
  EXPECT_TRUE(first->Keys().empty());
  // Slots 0 and 2 are now holes and the entry of "/x/" is still in slot 1. Deleting does not move
  // the entries behind it.
  EXPECT_EQ(manager.Entries().size(), 3u);
  EXPECT_EQ(Summary(manager), (std::vector<std::string>{"a /x/ t 0 6"}));
}

TEST_F(FileMgrTest, MalformedEntriesFailTheOperation) {
  // The search has to read the name of each entry it passes, so an entry without one stops it with
  // an error and is not skipped.
  const FileMgr noName = Manager("{'Size':0,'Files':[{'SD':'/','SI':'','ST':0,'SZ':0}]}");
  EXPECT_THROW(noName.GetFile("/", "a"), engine::NotFoundError);
  const FileMgr textState = Manager("{'Size':0,'Files':[{'NM':'a','SD':'/','SI':'','ST':'one','SZ':0}]}");
  std::string subDir;
  EXPECT_THROW(textState.GetUpdateFilePath(subDir), engine::FormatError);
  // A manifest with no "Files" key is an error when entries are looked up, while one with "Files"
  // set to null has an empty list.
  const FileMgr noFiles = Manager("{'Size':0}");
  EXPECT_THROW(noFiles.HasFile("/", "a"), engine::NotFoundError);
}

}  // namespace
}  // namespace manifest_testing
