// The file operations confined beneath a folder, by the kernel's resolution
// (openat2) and by the per-part walk of kernels without it: planted links are
// removed where the operations create and never followed, nothing outside
// the root changes, and paths that could leave the root are refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

class FilesBeneathTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    engine::ResolveByWalkForTesting(GetParam());
    WriteFile(Outside() / "victim", "outside");
    fs::create_directories(Root());
  }
  void TearDown() override { engine::ResolveByWalkForTesting(false); }

  fs::path Root() const { return temp_.Path() / "root"; }
  fs::path Outside() const { return temp_.Path() / "outside"; }
  std::string RootText() const { return Root().string(); }
  // The outside folder holds its one file, unchanged.
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(ReadFile(Outside() / "victim"), "outside");
    EXPECT_EQ(std::distance(fs::directory_iterator(Outside()), fs::directory_iterator()), 1);
  }
  static void Write(const engine::FileDescriptor& fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  testing_support::TempDir temp_;
};

TEST_P(FilesBeneathTest, CreatingRemovesALinkWhereAFolderOrTheFileBelongsAndNeverFollowsIt) {
  struct Case {
    const char* link;    // planted beneath the root
    bool toFolder;       // to the outside folder, else to the outside file
    const char* written; // the file then opened for writing
  };
  const Case cases[] = {{"x", true, "x/y.bin"},
                        {"a/b", true, "a/b/c/d.bin"},
                        {"x", false, "x"},
                        {"x.download", false, "x.download"},
                        {"x", false, "x/y.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    fs::remove_all(Root());
    fs::create_directories((Root() / c.link).parent_path());
    fs::create_symlink(c.toFolder ? Outside() : Outside() / "victim", Root() / c.link);
    Write(engine::OpenFileBeneath(RootText(), c.written, O_WRONLY | O_CREAT | O_TRUNC), "inside");
    ExpectOutsideUntouched();
    EXPECT_FALSE(fs::is_symlink(Root() / c.link));
    EXPECT_EQ(ReadFile(Root() / c.written), "inside");
  }
}

TEST_P(FilesBeneathTest, OpeningWithoutCreatingFailsOnALinkInsteadOfFollowingIt) {
  fs::create_symlink(Outside(), Root() / "x");
  fs::create_symlink(Outside() / "victim", Root() / "y");
  EXPECT_THROW(engine::OpenFileBeneath(RootText(), "x/victim", O_RDWR), engine::IoError);
  EXPECT_THROW(engine::OpenFileBeneath(RootText(), "y", O_RDWR), engine::IoError);
  EXPECT_TRUE(fs::is_symlink(Root() / "x"));
  ExpectOutsideUntouched();
}

TEST_P(FilesBeneathTest, FoldersRenamesAndDeletesStayBeneathTheRoot) {
  fs::create_symlink(Outside(), Root() / "made");
  engine::MakeFoldersBeneath(RootText(), "made/deeper");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(Root() / "made")));
  EXPECT_TRUE(fs::is_directory(Root() / "made/deeper"));

  // A rename into a folder that is a link, and over a link: both links go.
  fs::create_symlink(Outside(), Root() / "to");
  fs::create_symlink(Outside() / "victim", Root() / "over");
  WriteFile(Root() / "one", "one");
  WriteFile(Root() / "two", "two");
  engine::RenameBeneath(RootText(), "one", RootText(), "to/one");
  engine::RenameBeneath(RootText(), "two", RootText(), "over", false);
  EXPECT_EQ(ReadFile(Root() / "to/one"), "one");
  EXPECT_EQ(ReadFile(Root() / "over"), "two");
  EXPECT_FALSE(fs::is_symlink(Root() / "over"));

  // Without replacing, a file already there stays and the rename fails.
  WriteFile(Root() / "three", "three");
  EXPECT_THROW(engine::RenameBeneath(RootText(), "three", RootText(), "over", false), engine::IoError);
  EXPECT_EQ(ReadFile(Root() / "over"), "two");

  // A delete through a link on the way finds nothing; a link itself is deleted, not its target.
  fs::create_symlink(Outside(), Root() / "gone");
  fs::create_symlink(Outside() / "victim", Root() / "link");
  EXPECT_FALSE(engine::RemoveFileBeneath(RootText(), "gone/victim"));
  EXPECT_TRUE(engine::RemoveFileBeneath(RootText(), "link"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Root() / "link")));
  EXPECT_FALSE(engine::RemoveFileBeneath(RootText(), "made"));  // folders stay
  ExpectOutsideUntouched();
}

TEST_P(FilesBeneathTest, PathsThatCouldLeaveTheRootAreRefusedNamingThePath) {
  for (const char* path : {"../outside/victim", "/etc/passwd", "a//b", "./a", "a/..", "", "a/"}) {
    SCOPED_TRACE(path);
    try {
      engine::OpenFileBeneath(RootText(), path, O_WRONLY | O_CREAT);
      ADD_FAILURE() << "not refused";
    } catch (const engine::IoError& e) {
      EXPECT_NE(std::string(e.what()).find("FILES: [" + RootText()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("not a path inside the folder"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(engine::OpenFileBeneath(RootText(), std::string("a\0b", 3), O_WRONLY | O_CREAT), engine::IoError);
  ExpectOutsideUntouched();
  EXPECT_TRUE(fs::is_empty(Root()));
}

// A file rewritten through a spare: each write trades places with the one
// before, so two files serve every write, none is deleted or made anew, and
// the spare is never written into when it is not a plain file of its own.
TEST_P(FilesBeneathTest, ASpareTradesPlacesWithTheFileItReplaces) {
  const fs::path temp = temp_.Path() / "temp";
  const auto replace = [&](const std::string& bytes) {
    engine::ReplaceFileThroughSpare(RootText(), "m/files.ini", bytes, temp.string(), "files.ini");
  };
  const auto spares = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(temp)) found.push_back(entry.path());
    return found;
  };
  const auto inode = [](const fs::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  replace("first");  // no file yet: the spare takes its place
  EXPECT_EQ(ReadFile(Root() / "m/files.ini"), "first");
  std::set<ino_t> used;
  std::string before = "first";
  for (const std::string bytes : {"second", "third, longer than the rest", "4th", "fifth"}) {
    replace(bytes);
    EXPECT_EQ(ReadFile(Root() / "m/files.ini"), bytes);
    ASSERT_EQ(spares().size(), 1u);
    EXPECT_EQ(ReadFile(spares()[0]), before);  // the previous content is the next spare
    used.insert(inode(Root() / "m/files.ini"));
    before = bytes;
  }
  EXPECT_EQ(used.size(), 2u);

  // A spare planted as a hard link to the outside file, a link or a folder is put aside, not written through.
  const fs::path spare = spares()[0];
  fs::remove(spare);
  fs::create_hard_link(Outside() / "victim", spare);
  replace("sixth");
  fs::remove(spare);
  fs::create_symlink(Outside() / "victim", spare);
  replace("seventh");
  EXPECT_EQ(ReadFile(Root() / "m/files.ini"), "seventh");
  EXPECT_FALSE(fs::is_symlink(spare));
  EXPECT_EQ(ReadFile(Outside() / "victim"), "outside");

  // A link where the file belongs is replaced, not followed; a folder there is an error.
  fs::remove(Root() / "m/files.ini");
  fs::create_symlink(Outside() / "victim", Root() / "m/files.ini");
  replace("eighth");
  EXPECT_FALSE(fs::is_symlink(Root() / "m/files.ini"));
  EXPECT_EQ(ReadFile(Root() / "m/files.ini"), "eighth");
  fs::remove(Root() / "m/files.ini");
  fs::create_directory(Root() / "m/files.ini");
  EXPECT_THROW(replace("ninth"), engine::IoError);
  EXPECT_TRUE(fs::is_directory(Root() / "m/files.ini"));
  ExpectOutsideUntouched();
}

// A body written into an unnamed file gets its name only when linked: a new
// name, over a file (replaced at once) or over a link (replaced, never
// followed); one closed unnamed leaves nothing.
TEST_P(FilesBeneathTest, AnUnnamedFileAppearsOnlyWhenLinkedAndWhole) {
  const std::string temp = (temp_.Path() / "temp").string();
  const auto link = [&](const std::string& bytes, const std::string& relative) {
    engine::FileDescriptor fd = engine::OpenUnnamedFile(temp);
    ASSERT_GE(fd.Get(), 0) << "this system has unnamed files";
    Write(fd, bytes);
    EXPECT_TRUE(fs::is_empty(temp));
    engine::LinkFileBeneath(fd.Get(), RootText(), relative, temp);
  };
  link("new", "a/b.bin");
  EXPECT_EQ(ReadFile(Root() / "a/b.bin"), "new");
  link("replacing", "a/b.bin");
  EXPECT_EQ(ReadFile(Root() / "a/b.bin"), "replacing");
  fs::create_symlink(Outside() / "victim", Root() / "c.bin");
  link("over a link", "c.bin");
  EXPECT_FALSE(fs::is_symlink(Root() / "c.bin"));
  EXPECT_EQ(ReadFile(Root() / "c.bin"), "over a link");
  { engine::FileDescriptor dropped = engine::OpenUnnamedFile(temp); }
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_THROW(engine::LinkFileBeneath(-1, RootText(), "d.bin", temp), engine::IoError);
  EXPECT_FALSE(fs::exists(Root() / "d.bin"));
  ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FilesBeneathTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& walk) {
                           return walk.param ? std::string("PerPartWalk") : std::string("Openat2");
                         });

TEST(FilesTest, FirstLinesAndFoldersAndTheirErrorsNamingThePath) {
  testing_support::TempDir dir;
  const struct {
    const char* bytes;
    const char* line;
  } cases[] = {{"a\r\nb\n", "a"}, {"one", "one"}, {"", ""}, {"\nsecond", ""}};
  for (const auto& c : cases) {
    WriteFile(dir.File("f"), c.bytes);
    EXPECT_EQ(engine::ReadFirstLine(dir.File("f")), c.line) << c.bytes;
  }
  try {
    engine::ReadFirstLine(dir.File("missing"));
    ADD_FAILURE();
  } catch (const engine::IoError& e) {
    EXPECT_EQ(std::string(e.what()), "FILES: [" + dir.File("missing") + "] cannot open");
  }
  engine::MakeFolders(dir.Path() / "x" / "y");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "x" / "y"));
  try {
    engine::MakeFolders(dir.Path() / "f" / "under a file");
    ADD_FAILURE();
  } catch (const engine::IoError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("FILES: [" + (dir.Path() / "f" / "under a file").string() +
                                                  "] cannot create the folder: "))
        << e.what();
  }
}

}  // namespace
