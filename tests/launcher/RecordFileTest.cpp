// Record files: values round-trip through the file on one ASCII line, loads
// of missing or damaged files start empty, and the mended faults: a save
// that replaces the file only whole, non-finite numbers refused, names that
// would leave "SaveData" refused.
#include "launcher/RecordFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using Launcher::RecordFile;
using testing_support::TestScene;
namespace json = engine::json;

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
    int logged;
  } cases[] = {
      {"none", nullptr, false, 0},
      {"empty", "", false, 1},
      {"junk", "{\"a\":", false, 1},
      {"array", "[1,2]\n", false, 1},
      {"later lines", "{}\nanything else\n", true, 0},
  };
  for (const auto& c : cases) {
    if (c.bytes) testing_support::WriteFile(FileOf(c.name), c.bytes);
    const int before = static_cast<int>(scene.Logs().Entries().size());
    RecordFile record(c.name);
    EXPECT_EQ(record.Load(), c.loaded) << c.name;
    EXPECT_FALSE(record.HasKey("a")) << c.name;
    EXPECT_EQ(static_cast<int>(scene.Logs().Entries().size()) - before, 2 * c.logged) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(FileOf("none")));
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
