// The local store: path rules, saving, deleting, emptying, signs and lengths
// of files, and the build-side scan.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "launcher/FileMgr.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "tests/launcher/FileMgrFixture.h"

namespace manifest_testing {
namespace {

namespace fs = std::filesystem;
using Launcher::FileMgr;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST_F(FileMgrTest, PathRules) {
  // The sub-directory's name is not used as it stands: "AssetsBundles" is kept in the folder
  // "BundleDB". The manifest files.ini lies in that same folder.
  EXPECT_EQ(FileMgr::GetLocalSavePath("AssetsBundles"), dir.File("BundleDB"));
  // Calling without an argument means "Launcher".
  EXPECT_EQ(FileMgr::GetLocalSavePath(), FileMgr::GetLocalSavePath("Launcher"));
  EXPECT_EQ(FileMgr::GetLocalSavePathOfFilesIni(), dir.File("BundleDB/files.ini"));
  EXPECT_EQ(FileMgr::GetPackageDataPath("BundleDB/files.ini"),
            "jar:file:///data/app/base.apk!/assets/BundleDB/files.ini");
}

// The two ways of saving treat the sub-directory differently. SaveToLocalFile only logs it and
// writes to store plus name; SaveToLocalFileEx makes it part of the path, as "/Launcher/" shows
// below.
TEST_F(FileMgrTest, SavesReplaceTheFileWithTheGivenBytes) {
  const std::string store = Store();
  FileMgr::SaveToLocalFile(store, "AssetsBundles", "a.orbel", "first", 5);
  // The length decides how much is written, not the end of the text: 6 of the 7 characters of
  // "second!" are kept. Nothing of the earlier "first" remains either.
  FileMgr::SaveToLocalFile(store, "AssetsBundles", "a.orbel", "second!", 6);
  EXPECT_EQ(ReadFile(store + "/a.orbel"), "second");
  EXPECT_EQ(logs.back(), "Log: SaveToLocalFile fullpath=" + store +
                             "/a.orbel subDir=AssetsBundles name=a.orbel length=6");
  FileMgr::SaveToLocalFile(store, "AssetsBundles", "lua/main.lua", "x", 1);
  EXPECT_EQ(ReadFile(store + "/lua/main.lua"), "x");
  FileMgr::SaveToLocalFileEx(store, "/Launcher/", "b.dll", "dll", 3);
  EXPECT_EQ(ReadFile(store + "/Launcher/b.dll"), "dll");
  EXPECT_EQ(logs.back(), "Log: SaveToLocalFileEx fullpath=" + store +
                             "/Launcher/b.dll subDir=/Launcher/ name=b.dll length=3");
  // Asking for 4 bytes of a text of 3 is refused before the file is touched, so the next line
  // still finds the old contents.
  EXPECT_THROW(FileMgr::SaveToLocalFile(store, "", "a.orbel", "abc", 4), engine::ArgumentError);
  EXPECT_EQ(ReadFile(store + "/a.orbel"), "second");
}

TEST_F(FileMgrTest, SaveCreatesTheNamesFoldersOneLetterOnesToo) {
  // The folder comes from the name alone, since the sub-directory is empty. Both cases start in a
  // store where neither folder was made by the test.
  FileMgr::SaveToLocalFile(Store(), "", "a/x", "x", 1);
  EXPECT_EQ(ReadFile(Store() + "/a/x"), "x");
  FileMgr::SaveToLocalFile(Store(), "", "dir/sub/y", "yy", 2);
  EXPECT_EQ(ReadFile(Store() + "/dir/sub/y"), "yy");
}

TEST_F(FileMgrTest, NamesLeavingTheStoreAreRefused) {
  const std::string store = Store();
  // The length 3 is given so that the zero byte stays in the string; built from the bare literal,
  // it would end after "a" and be an acceptable name. Empty parts, "." parts and absolute paths
  // are refused along with "..".
  const std::string names[] = {"../x", "a/../../x", "..", "/etc/x", std::string("a\0b", 3), "", "a/",
                               "a//b", "./x"};
  for (const std::string& name : names) {
    EXPECT_THROW(FileMgr::SaveToLocalFile(store, "", name, "x", 1), engine::ArgumentError) << name;
    EXPECT_THROW(FileMgr::SaveToLocalFileEx(store, "/", name, "x", 1), engine::ArgumentError) << name;
    EXPECT_THROW(FileMgr::LoadFile(store, name), engine::ArgumentError) << name;
  }
  // A sub-directory must begin and end with "/", so "x/" and the empty one are refused although
  // neither climbs out of the store.
  const std::string subDirs[] = {"/../", "x/", "", "/a/../../", std::string("/\0/", 3)};
  for (const std::string& subDir : subDirs) {
    EXPECT_THROW(FileMgr::SaveToLocalFileEx(store, subDir, "x", "x", 1), engine::ArgumentError)
        << subDir;
  }
  EXPECT_FALSE(fs::exists(dir.File("x")));
  // This is where a file would land if an empty sub-directory were joined to the store "BundleDB"
  // and the name "x" with no slash between them.
  EXPECT_FALSE(fs::exists(dir.File("BundleDBx")));
  try {
    FileMgr::PathInStore(store, "/", "../x");
    // Without this line the test would pass when nothing is thrown, as the check of the message
    // sits in the handler.
    ADD_FAILURE() << "not refused";
  } catch (const engine::ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()),
              "FileMgr: \"/../x\" refused (a \"..\" part): a file must stay inside \"" + store + "\"");
  }
}

TEST_F(FileMgrTest, DeletesRefuseTheWholeListWhenOneNameLeavesTheStore) {
  const std::string store = Store();
  WriteFile(store + "/a", "a");
  WriteFile(dir.File("victim"), "keep");
  // The bad name comes second on purpose. A delete that checked names one at a time would already
  // have removed "a" when it reached "../victim"; "a" must survive, so all names are checked
  // before the first removal.
  const FileMgr hostile = Manager(ManifestJson({{"a", "/", "s", 1, 1}, {"../victim", "/", "s", 1, 1}}));
  EXPECT_THROW(hostile.DeleteNeedUpdateLocalFiles(store), engine::ArgumentError);
  EXPECT_THROW(hostile.DeleteAllTheLocalFiles(store), engine::ArgumentError);
  EXPECT_TRUE(fs::exists(store + "/a"));
  EXPECT_EQ(ReadFile(dir.File("victim")), "keep");
}

TEST_F(FileMgrTest, DeletesRemoveTheNamedFilesOfTheStore) {
  const std::string store = Store();
  for (const char* name : {"/marked", "/done", "/sub/marked"}) WriteFile(store + name, "x");
  fs::create_directories(store + "/folder");
  // Four kinds of entry: one whose "SD" points to another folder than the one used, one that is
  // not marked, one that names a folder, and one with no file. The last two are passed over
  // without an error.
  const FileMgr manager = Manager(ManifestJson({{"marked", "/sub/", "s", 1, 1},
                                                {"done", "/", "s", 0, 1},
                                                {"folder", "/", "s", 1, 1},
                                                {"absent", "/", "s", 1, 1}}));
  manager.DeleteNeedUpdateLocalFiles(store);  // "SD" takes no part
  EXPECT_FALSE(fs::exists(store + "/marked"));
  EXPECT_TRUE(fs::exists(store + "/sub/marked"));
  EXPECT_TRUE(fs::exists(store + "/done"));
  EXPECT_TRUE(fs::is_directory(store + "/folder"));
  // Here the state does not count, so "done" goes as well. A folder of that name still stays,
  // since only files are removed.
  manager.DeleteAllTheLocalFiles(store);
  EXPECT_FALSE(fs::exists(store + "/done"));
  EXPECT_TRUE(fs::is_directory(store + "/folder"));
}

TEST_F(FileMgrTest, DeleteDirsEmptiesTheStoreButSparesSaveData) {
  const std::string store = Store();
  for (const char* name : {"/files.ini", "/a.orbel", "/lua/x/main.lua", "/SaveData/record.dat"}) {
    WriteFile(store + name, "x");
  }
  WriteFile(dir.File("outside/precious"), "keep");
  // The link points at a folder outside the store. If emptying went through it, "precious" would
  // be lost.
  fs::create_directory_symlink(dir.File("outside"), store + "/link");
  FileMgr::DeleteDirs(store, true);
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(store)) {
    left.push_back(entry.path().lexically_relative(store).generic_string());
  }
  // The order in which a directory is listed is not defined, so the names are sorted before they
  // are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"SaveData", "SaveData/record.dat"}));
  EXPECT_EQ(ReadFile(dir.File("outside/precious")), "keep");  // a link is removed, not followed
  // Each removal is logged with the full path followed by "__over", with different words for a
  // file and for a folder.
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Log: 删除文件:" + store + "/a.orbel__over"),
            logs.end());
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Log: 删除文件夹:" + store + "/lua/x__over"),
            logs.end());
}

TEST_F(FileMgrTest, DeleteDirsKeepsAFolderHoldingSaveDataDeeper) {
  // The spared folder keeps the one above it, emptied of everything else.
  WriteFile(Store() + "/game/SaveData/record.dat", "x");
  WriteFile(Store() + "/game/other.dat", "x");
  WriteFile(Store() + "/zlast/file", "x");
  FileMgr::DeleteDirs(Store(), true);
  EXPECT_EQ(ReadFile(Store() + "/game/SaveData/record.dat"), "x");
  EXPECT_FALSE(fs::exists(Store() + "/game/other.dat"));
  EXPECT_FALSE(fs::exists(Store() + "/zlast"));  // folders after it are still emptied
  // A folder that does not exist and an empty path are both accepted without an exception.
  FileMgr::DeleteDirs(dir.File("missing"), true);
  FileMgr::DeleteDirs("", true);
  WriteFile(dir.File("other/f"), "x");
  // With false the folder itself goes too. With true it is kept and only emptied, as the store in
  // the test above still exists afterwards.
  FileMgr::DeleteDirs(dir.File("other"), false);
  EXPECT_FALSE(fs::exists(dir.File("other")));
}

TEST_F(FileMgrTest, SignsAndLengthsOfFiles) {
  std::string big;
  // Two full blocks and 5 bytes more, so reading has to go round several times and end on a part
  // of a block. The bytes cycle through all 256 values, zero included, which shows that the
  // contents are not treated as text.
  for (std::size_t i = 0; i < 2 * engine::crypto::kMd5BlockBytes + 5; ++i) big += static_cast<char>(i);
  WriteFile(dir.File("big.bin"), big);
  WriteFile(dir.File("empty.bin"), "");
  EXPECT_EQ(FileMgr::GetMD5HashFromFile(dir.File("big.bin")), engine::crypto::Md5Hex(big));
  // This is the MD5 of no bytes at all: an empty file has a proper sign and is not taken for a
  // failure.
  EXPECT_EQ(FileMgr::GetMD5HashFromFile(dir.File("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FileMgr::GetFileSize(dir.File("big.bin")), static_cast<std::int64_t>(big.size()));
  // Cleared so that the count below covers just the three failing calls that follow.
  logs.clear();
  EXPECT_EQ(FileMgr::GetMD5HashFromFile(dir.File("missing.bin")), "X");
  // A folder can be named but has no bytes to sign, so it gets the same "X" as a missing file.
  EXPECT_EQ(FileMgr::GetMD5HashFromFile(dir.Path().string()), "X");
  EXPECT_EQ(FileMgr::GetFileSize(dir.File("missing.bin")), 0);
  // One line for each failure: two signs and one length. An unreadable length is given as 0, so
  // the log is what tells it from an empty file.
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_NE(logs[0].find("missing.bin"), std::string::npos) << logs[0];
}

// What is not a regular file (a named pipe, a device that never ends) gets
// no sign and is not read, and neither the open nor a read waits on it.
TEST_F(FileMgrTest, APipeOrADeviceIsNeverReadNorWaitedOn) {
  const std::string pipe = dir.File("pipe.bin");
  // Nobody opens this pipe for writing. A plain blocking open for reading would wait for a writer
  // and the test would hang, not fail.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  for (const std::string& path : {pipe, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileMgr::GetMD5HashFromFile(path), "X");
    EXPECT_THROW(engine::ReadWholeFile(path), engine::IoError);
    // OpenRegularFile reports a refusal by a negative descriptor, where ReadWholeFile throws.
    EXPECT_LT(engine::OpenRegularFile(path).Get(), 0);
  }
  const std::string link = dir.File("link.bin");
  WriteFile(dir.File("file.bin"), "bytes");
  fs::create_symlink(dir.File("file.bin"), link);
  EXPECT_GE(engine::OpenRegularFile(link).Get(), 0) << "a link is followed unless asked not to";
  // With true as the second argument a link is refused, even though the file behind it is a
  // regular one.
  EXPECT_LT(engine::OpenRegularFile(link, true).Get(), 0);
}

TEST_F(FileMgrTest, LoadFileReadsTheFirstLine) {
  // The literal is split because "f" is a hex digit: written in one piece, it would be read as
  // part of the escape before it. The byte order mark at the start and the "\r" before the line
  // break must both be missing from the result.
  WriteFile(dir.File("crlf"), "\xEF\xBB\xBF" "first\r\nsecond");
  WriteFile(dir.File("empty"), "");
  WriteFile(dir.File("blank"), "\n");
  const std::string root = dir.Path().string();
  EXPECT_EQ(FileMgr::LoadFile(root, "crlf"), "first");
  // A file without any line gives no value, while one whose first line is blank gives an empty
  // text. Callers can tell the two apart.
  EXPECT_EQ(FileMgr::LoadFile(root, "empty"), std::nullopt);
  EXPECT_EQ(FileMgr::LoadFile(root, "blank"), "");
  // A missing file does not throw here but gives the text "error"; only names that leave the
  // folder throw.
  EXPECT_EQ(FileMgr::LoadFile(root, "missing"), "error");
}

TEST_F(FileMgrTest, ScanListsEveryFileWithItsSubDirectory) {
  const fs::path root = dir.Path() / "release";
  WriteFile(root / "b.orbel", "bb");
  WriteFile(root / "lua/main.lua", "print(1)");
  WriteFile(root / "lua/main.lua.meta", "skipped");
  WriteFile(root / "files.ini", "skipped");
  // The root is given with a slash at its end, and sub-directories still come out as "/" and
  // "/lua/".
  const FileMgr scan = FileMgr::CreateWithPath(root.string() + "/");
  const auto& files = scan.Entries();
  ASSERT_EQ(files.size(), 4u);  // the skipped files leave holes at the end
  EXPECT_TRUE(engine::json::IsNull(files[2]));
  EXPECT_TRUE(engine::json::IsNull(files[3]));
  // The scan writes its keys in this order, which differs from the NM, SD, SI, ST, SZ of AddFile.
  // The order in the tree does not matter for the written manifest, which has its own.
  EXPECT_EQ(files[0]->Keys(), (std::vector<std::string>{"NM", "SZ", "SI", "SD", "ST"}));
  EXPECT_EQ(Summary(scan),
            (std::vector<std::string>{"b.orbel / " + engine::crypto::Md5Hex("bb") + " 0 2",
                                      "main.lua /lua/ " + engine::crypto::Md5Hex("print(1)") +
                                          " 0 8"}));
  // The sizes of the listed files only: 2 for "bb" and 8 for "print(1)". The two skipped files add
  // nothing.
  EXPECT_EQ(scan.GetConfig()->Get("Size")->AsInt64(), 10);
  // A scan gives no version number; the key stays absent until something sets it.
  EXPECT_FALSE(scan.GetConfig()->Has("VerNum"));
}

}  // namespace
}  // namespace manifest_testing
