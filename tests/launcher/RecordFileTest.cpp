// Record files: values round-trip through the file on one ASCII line, loads
// of missing or damaged files start empty, and the mended faults: a save
// that replaces the file only whole, non-finite numbers refused, names that
// would leave "SaveData" refused.
#include "launcher/RecordFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using Launcher::RecordFile;
using testing_support::TestScene;
namespace json = engine::json;
namespace fs = std::filesystem;

// What a test plants at a record's place instead of a record file.
enum class Planted { SymbolicLink, HardLink, Pipe, Folder, LinkToZeroDevice };

// Plants `kind` at `path`; a link points at `outside`.
void Plant(Planted kind, const std::string& path, const std::string& outside) {
  fs::create_directories(fs::path(path).parent_path());
  switch (kind) {
    case Planted::SymbolicLink: fs::create_symlink(outside, path); break;
    case Planted::HardLink: fs::create_hard_link(outside, path); break;
    case Planted::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    case Planted::Folder: fs::create_directories(path + "/inner"); break;
    case Planted::LinkToZeroDevice: fs::create_symlink("/dev/zero", path); break;
  }
}

// The record `name` made (and so loaded) on another thread; a load still
// waiting after ten seconds fails the test and is woken by a writer that
// opens and closes the pipe at `path`.
std::unique_ptr<RecordFile> MakeWithoutWaiting(const std::string& name, const std::string& path) {
  auto made = std::async(std::launch::async, [name] { return std::make_unique<RecordFile>(name); });
  if (made.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the load waits on " << path;
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return made.get();
}

class RecordFileTest : public ::testing::Test {
 protected:
  std::string FileOf(const std::string& name) {
    return Launcher::FileMgr::GetLocalSavePath("AssetsBundles") + "/SaveData/" + name;
  }
  TestScene scene;
};

TEST_F(RecordFileTest, ValuesRoundTripThroughTheFileOnOneAsciiLine) {
  const float largest = std::numeric_limits<float>::max();
  const float subnormal = std::numeric_limits<float>::denorm_min();
  {
    RecordFile record("rec");
    record.SetInt("min", INT32_MIN, false);
    record.SetInt("max", INT32_MAX, false);
    record.SetFloat("tenth", 0.1f, false);
    record.SetFloat("largest", largest, false);
    record.SetFloat("subnormal", subnormal, false);
    record.SetString("text", "q\"b\\s\nl\x01 é 😀", false);
    record.SetData("object", json::Parse(R"({"a":[1,true,null]})"), false);
    record.SetData("array", json::Parse("[1.5,\"x\"]"), false);
    record.SetData("bool", json::MakeBool(false), false);
    record.SetData("null", json::MakeNull(), false);
    record.SetInt("max", INT32_MAX, true);  // a key set twice is one entry
  }
  EXPECT_EQ(engine::ReadWholeFile(FileOf("rec")),
            R"({"min":-2147483648,"max":2147483647,"tenth":0.10000000149011612,"largest":3.4028234663852886e+38,)"
            R"("subnormal":1.401298464324817e-45,"text":"q\"b\\s\nl\u0001 \u00E9 \uD83D\uDE00",)"
            R"("object":{"a":[1,true,null]},"array":[1.5,"x"],"bool":false,"null":null})"
            "\n");
  RecordFile again("rec");
  EXPECT_EQ(again.GetInt("min"), INT32_MIN);
  EXPECT_EQ(again.GetInt("max"), INT32_MAX);
  EXPECT_EQ(again.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(again.GetFloat("largest"), largest);
  EXPECT_EQ(again.GetFloat("subnormal"), subnormal);
  EXPECT_EQ(again.GetString("text"), "q\"b\\s\nl\x01 é 😀");
  EXPECT_EQ(json::Write(again.GetData("object")), R"({"a":[1,true,null]})");
  EXPECT_EQ(json::Write(again.GetData("array")), R"([1.5,"x"])");
  EXPECT_EQ(again.GetString("bool"), "false");
  EXPECT_TRUE(again.HasKey("null"));
  EXPECT_EQ(again.GetString("null"), "");
  EXPECT_EQ(again.GetFloat("max"), static_cast<float>(INT32_MAX));
  EXPECT_EQ(again.GetInt("tenth"), 0);
  EXPECT_EQ(again.GetData("absent"), nullptr);
}

// A float is stored as its exact double value: the data, the text and the
// file show the widened number, and GetFloat gives the float back.
TEST_F(RecordFileTest, AFloatIsStoredAsItsExactDoubleValue) {
  const struct {
    float value;
    const char* text;  // GetString
    const char* file;
  } cases[] = {
      {0.1f, "0.10000000149011612", "{\"f\":0.10000000149011612}\n"},
      {6.8f, "6.800000190734863", "{\"f\":6.800000190734863}\n"},
      {-2.5f, "-2.5", "{\"f\":-2.5}\n"},
      {3.0e-39f, "3.000000645916e-39", "{\"f\":3.000000645916e-39}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    {
      RecordFile record("floats");
      record.SetFloat("f", c.value, true);
      EXPECT_EQ(record.GetData("f")->AsDouble(), static_cast<double>(c.value));
      EXPECT_EQ(record.GetString("f"), c.text);
    }
    EXPECT_EQ(engine::ReadWholeFile(FileOf("floats")), c.file);
    RecordFile again("floats");
    EXPECT_EQ(again.GetData("f")->AsDouble(), static_cast<double>(c.value));
    EXPECT_EQ(again.GetFloat("f"), c.value);
  }
}

TEST_F(RecordFileTest, LoadOfAMissingEmptyOrDamagedFileStartsEmpty) {
  const struct {
    const char* name;
    const char* bytes;  // nullptr: no file
    bool loaded;
    int logged;  // lines, by the two loads
  } cases[] = {
      {"none", nullptr, false, 0},
      {"empty", "", false, 2},
      {"junk", "{\"a\":", false, 2},  // the failure and the move aside; then no file
      {"array", "[1,2]\n", false, 2},
      {"later lines", "{}\nanything else\n", true, 0},
  };
  for (const auto& c : cases) {
    if (c.bytes) testing_support::WriteFile(FileOf(c.name), c.bytes);
    const int before = static_cast<int>(scene.Logs().Entries().size());
    RecordFile record(c.name);
    EXPECT_EQ(record.Load(), c.loaded) << c.name;
    EXPECT_FALSE(record.HasKey("a")) << c.name;
    EXPECT_EQ(static_cast<int>(scene.Logs().Entries().size()) - before, c.logged) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(FileOf("none")));
}

// Only a regular file is read, never through a symbolic link and never by
// waiting on a pipe: anything else at the record's place reads as no record.
// A save then puts a new file of one link there; what a link pointed at is
// never written.
TEST_F(RecordFileTest, OnlyARegularFileIsReadAndASaveNeverWritesThroughALink) {
  const struct {
    Planted kind;
    const char* name;
    bool read;  // a hard link is a regular file: read, but never written through
  } cases[] = {
      {Planted::SymbolicLink, "symbolic", false}, {Planted::HardLink, "hard", true},
      {Planted::Pipe, "pipe", false},             {Planted::LinkToZeroDevice, "zero", false},
  };
  testing_support::TempDir outsideFolder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outside = outsideFolder.File(c.name);
    testing_support::WriteFile(outside, "{\"a\":1}\n");
    Plant(c.kind, FileOf(c.name), outside);
    const std::unique_ptr<RecordFile> record = MakeWithoutWaiting(c.name, FileOf(c.name));
    EXPECT_EQ(record->HasKey("a"), c.read);
    record->SetInt("b", 2, true);
    EXPECT_EQ(testing_support::ReadFile(outside), "{\"a\":1}\n");
    struct stat st{};
    ASSERT_EQ(::lstat(FileOf(c.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(RecordFile(c.name).GetInt("b"), 2);
  }
}

// A folder, or a link on the way, reads as no record; the save cannot put a
// file where a folder stands and says so.
TEST_F(RecordFileTest, AFolderOrALinkOnTheWayReadsAsNoRecord) {
  testing_support::TempDir outsideFolder;
  testing_support::WriteFile(outsideFolder.File("inner"), "{\"a\":1}\n");
  Plant(Planted::Folder, FileOf("folder"), "");
  Plant(Planted::SymbolicLink, FileOf("way"), outsideFolder.Path().string());
  RecordFile folder("folder");
  EXPECT_FALSE(folder.Load());
  EXPECT_THROW(folder.SetInt("b", 2, true), engine::IoError);
  RecordFile way("way/inner");
  EXPECT_FALSE(way.Load());
  EXPECT_FALSE(way.HasKey("a"));
  way.SetInt("b", 2, true);
  EXPECT_EQ(testing_support::ReadFile(outsideFolder.File("inner")), "{\"a\":1}\n");
  EXPECT_EQ(RecordFile("way/inner").GetInt("b"), 2);
}

// A file larger than the limit is not read (a log line says so) and stays as
// it was; one at the limit is read.
TEST_F(RecordFileTest, AFileLargerThanTheLimitIsRefusedAndLeftInPlace) {
  constexpr std::size_t kLimit = std::size_t{16} << 20;
  const std::string line = "{\"a\":1}\n";
  for (const std::size_t size : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(size);
    testing_support::WriteFile(FileOf("large"), line);
    fs::resize_file(FileOf("large"), size);  // the line, then zero bytes
    scene.Logs().Clear();
    RecordFile record("large");
    const bool refused = size > kLimit;
    EXPECT_EQ(record.HasKey("a"), !refused);
    EXPECT_EQ(scene.Logs().Count("is larger than 16 MiB"), refused ? 1 : 0) << scene.Logs().Dump();
    EXPECT_EQ(fs::file_size(FileOf("large")), size);
  }
}

// A file that is not a record is moved aside (one kept) before anything can
// replace it, and the log says where; an empty file holds nothing to keep.
TEST_F(RecordFileTest, AFileThatIsNotARecordIsMovedAsideBeforeASaveReplacesIt) {
  const std::string damaged = FileOf("hurt.damaged");
  const char* contents[] = {"{\"a\":", "[1,2]\n{\"kept\":\"later line\"}\n", "{\"a\":1}}"};
  for (const char* bytes : contents) {
    SCOPED_TRACE(bytes);
    testing_support::WriteFile(FileOf("hurt"), bytes);
    scene.Logs().Clear();
    RecordFile record("hurt");
    EXPECT_FALSE(record.HasKey("a"));
    EXPECT_FALSE(fs::exists(FileOf("hurt")));
    EXPECT_EQ(testing_support::ReadFile(damaged), bytes);  // the latest one kept
    EXPECT_EQ(scene.Logs().Count("moved to [" + damaged + "]"), 1) << scene.Logs().Dump();
    record.SetInt("n", 1, true);
    EXPECT_EQ(testing_support::ReadFile(FileOf("hurt")), "{\"n\":1}\n");
    EXPECT_EQ(testing_support::ReadFile(damaged), bytes);
    fs::remove(FileOf("hurt"));
  }
  fs::remove(damaged);
  testing_support::WriteFile(FileOf("hurt"), "");
  EXPECT_FALSE(RecordFile("hurt").Load());
  EXPECT_TRUE(fs::exists(FileOf("hurt")));
  EXPECT_FALSE(fs::exists(damaged));
}

// Texts that are not UTF-8 (a lone surrogate escape, raw bytes) load with
// each bad sequence read as U+FFFD, so that a save writes what the load
// gave, and the log names the record.
TEST_F(RecordFileTest, TextsThatAreNotUtf8LoadMendedAndSaveAsLoaded) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* name;
    std::string bytes;
    std::string key;
    std::string text;  // GetString(key), or the data's JSON text for a container
  } cases[] = {
      {"lone", R"({"s":"a\udc00b","t":"fine"})", "s", "a" + bad + "b"},
      {"raw", "{\"s\":\"a\xFF\x80z\"}", "s", "a" + bad + bad + "z"},
      {"cut", "{\"s\":\"a\xE2\x82\"}", "s", "a" + bad + bad},
      {"overlong", "{\"s\":\"\xC0\xAF\"}", "s", bad},
      {"key", R"({"k\udc00":1})", "k" + bad, "1"},
      {"nested", R"({"o":{"a":["x\udc00",2]}})", "o", R"({"a":["x)" + bad + R"(",2]})"},
      {"same key", R"({"k\udc00":1,"k\udc01":2})", "k" + bad, "1"},  // the first one kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFile(FileOf(c.name), c.bytes + "\n");
    scene.Logs().Clear();
    RecordFile record(c.name);
    EXPECT_EQ(scene.Logs().Count("is not UTF-8"), 1) << scene.Logs().Dump();
    EXPECT_EQ(record.GetString(c.key), c.text);
    EXPECT_NO_THROW(record.Save());
    EXPECT_EQ(testing_support::ReadFile(FileOf(c.name)).find('\xFF'), std::string::npos);
    RecordFile again(c.name);
    EXPECT_EQ(again.GetString(c.key), c.text);
    EXPECT_EQ(json::Write(again.GetData(c.key)), json::Write(record.GetData(c.key)));
  }
  EXPECT_EQ(RecordFile("lone").GetString("t"), "fine");
}

TEST_F(RecordFileTest, AnAbsentKeyReadsNeutrallyAndOnlyTheNumberReadsLog) {
  RecordFile record("neutral");
  const std::size_t before = scene.Logs().Entries().size();
  EXPECT_EQ(record.GetString("k"), "");
  EXPECT_EQ(scene.Logs().Entries().size(), before);
  EXPECT_EQ(record.GetInt("k"), 0);
  EXPECT_EQ(record.GetFloat("k"), 0.0f);
  EXPECT_EQ(scene.Logs().Entries().size(), before + 2);
}

TEST_F(RecordFileTest, NonFiniteNumbersAreRefusedAndTheRecordIsUnchanged) {
  RecordFile record("finite");
  record.SetFloat("f", 1.5f, true);
  const std::string saved = engine::ReadWholeFile(FileOf("finite"));
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
  for (float value : bad) {
    EXPECT_THROW(record.SetFloat("f", value, true), engine::ArgumentError);
    json::NodePtr data = json::Parse("[1]");
    data->Append(json::MakeReal(static_cast<double>(value)));
    EXPECT_THROW(record.SetData("d", data, true), engine::ArgumentError);
  }
  EXPECT_EQ(record.GetFloat("f"), 1.5f);
  EXPECT_FALSE(record.HasKey("d"));
  EXPECT_EQ(engine::ReadWholeFile(FileOf("finite")), saved);
}

TEST_F(RecordFileTest, AFailedSaveKeepsTheOldFileAndReachesTheCaller) {
  RecordFile record("kept");
  record.SetInt("n", 1, true);
  // A file where the temporary folder belongs: the save fails before the rename.
  const std::string temp = Launcher::FileMgr::GetLocalTempPath();
  std::filesystem::remove_all(temp);
  testing_support::WriteFile(temp, "in the way");
  EXPECT_THROW(record.SetInt("n", 2, true), engine::IoError);
  EXPECT_EQ(engine::ReadWholeFile(FileOf("kept")), "{\"n\":1}\n");
  EXPECT_EQ(RecordFile("kept").GetInt("n"), 1);
}

TEST_F(RecordFileTest, ANameThatWouldLeaveTheFolderIsRefused) {
  const std::string names[] = {"/etc/passwd", "../files.ini", "a/../../x", std::string("a\0b", 3), ""};
  for (const std::string& name : names) {
    EXPECT_THROW(RecordFile{name}, engine::ArgumentError) << name;
  }
  EXPECT_NO_THROW(RecordFile("sub/inner").SetInt("n", 1, true));
  EXPECT_TRUE(std::filesystem::exists(FileOf("sub/inner")));
}

}  // namespace
