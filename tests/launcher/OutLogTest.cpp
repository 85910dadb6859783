// The diagnostic log: header and framed errors byte for byte on a fixed
// clock and device, a store folder that is missing, a worker's message, a
// new file at each start; and the debug button's copies.
#include "launcher/OutLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/Look.h"
#include "platform/assets/Template.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/ScriptError.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::LogType;
using engine::SceneObject;
using testing_support::TestScene;

// Runs the log component and the debug button in a headless scene whose clock and device are
// fixed, so that whole files can be compared. A message given to the engine's log functions
// becomes entries in the static list OutLog::mWriteTxt, and the next scene step takes them from
// the list to the file, or drops them if it cannot be opened. The tests therefore log, step, then
// read the file or the list. The list outlives a scene, so it has to be cleared wherever a test
// needs to see only its own entries.
engine::AppSettings FixedDevice() {
  engine::AppSettings s;
  s.platform = engine::Platform::Windows;
  s.version = "1.2.3";
  s.deviceUniqueIdentifier = "id-7";
  s.localTime = "2026-12-30 10:36:01";
  s.screenHeight = 1080;
  return s;
}

// The prefix is the time part of the fixed localTime and the date line spells out the whole of it.
// FixedDevice leaves deviceName, operatingSystem and the hardware values unset, so a change to
// what the engine reports for those breaks this text too.
const std::string kHeader =
    "10:36:01 [Log] :  ==================================================================\n"
    "10:36:01 [Log] :  ------------ version :1.2.3\n"
    "10:36:01 [Log] :  ------------ platform :Windows\n"
    "10:36:01 [Log] :  ------------ deviceUniqueIdentifier :id-7\n"
    "10:36:01 [Log] :  ------------ deviceName :startshell\n"
    "10:36:01 [Log] :  ------------ deviceModel :headless\n"
    "10:36:01 [Log] :  ------------ operatingSystem :Linux\n"
    "10:36:01 [Log] :  ------------ processorType :headless\n"
    "10:36:01 [Log] :  ------------ systemMemorySize :0\n"
    "10:36:01 [Log] :  ------------ graphicsDeviceName :none\n"
    "10:36:01 [Log] :  ------------ graphicsMemorySize :0\n"
    "10:36:01 [Log] :  ==================================================================\n"
    "10:36:01 [Log] :  Wednesday, 30 December 2026 10:36:01\n"
    "10:36:01 [Log] :  ------------------------------------------------------------------\n";

class OutLogTest : public ::testing::Test {
 protected:
  // The scene is a member, so the fixed device is in place before the components are registered.
  OutLogTest() : scene(FixedDevice()) { Launcher::RegisterLauncherComponents(); }
  // Entries left in the static list would otherwise show up in the next test.
  ~OutLogTest() override { OutLog::mWriteTxt.clear(); }
  static std::string LogFile() { return Launcher::FileMgr::GetLocalSavePath() + "/kq_demo.log"; }
  static std::string Written() { return engine::ReadWholeFile(LogFile()); }
  TestScene scene;
};

TEST_F(OutLogTest, TheHeaderAndEveryMessageTypeAreWrittenByteForByte) {
  // Without the folder the first step would drop the header.
  std::filesystem::create_directories(Launcher::FileMgr::GetLocalSavePath());
  // Older content shows that a start replaces the file: appending would leave this line ahead of
  // the header.
  testing_support::WriteFile(LogFile(), "an earlier run\n");
  SceneObject::Create("Diagnostics").Add<OutLog>();
  scene.Step();
  EXPECT_EQ(Written(), kHeader);

  const LogType types[] = {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception};
  // Each type is logged without and with a trace, because the trace is written for Error and
  // Exception and left out for the other three.
  for (LogType type : types) {
    engine::LogMessage(type, "two\nlines", "");
    engine::LogMessage(type, "traced", "at f()");
  }
  // The join makes sure the message was sent before the step. Its text is missing from the
  // expected file below: a message from another thread is not written.
  std::thread([] { engine::LogError("from a worker"); }).join();
  scene.Step();
  const std::string framed = " -----------[ LogError ]------------[ \n";
  // The closing entry ends in a newline of its own and gets another as a line of the file, hence
  // the blank line.
  const std::string closing = " ]======================= \n\n";
  // `traced` picks the message text as well as the trace line, matching the two calls in the loop
  // above.
  const auto block = [&](const char* type, bool traced) {
    return framed + "10:36:01 [" + type + "] : " + (traced ? "traced\n" : "two\nlines\n") +
           (traced ? "StackTrace: at f()\n" : "") + closing;
  };
  EXPECT_EQ(Written(), kHeader + block("Error", false) + block("Error", true) +
                           "10:36:01 [Assert] : two\nlines\n10:36:01 [Assert] : traced\n"
                           "10:36:01 [Warning] : two\nlines\n10:36:01 [Warning] : traced\n"
                           "10:36:01 [Log] : two\nlines\n10:36:01 [Log] : traced\n" +
                           block("Exception", false) + block("Exception", true));
}

TEST_F(OutLogTest, AnExceptionCarriesItsTextAsItsTrace) {
  OutLog::mWriteTxt.clear();
  SceneObject::Create("Diagnostics").Add<OutLog>();
  scene.Step();
  // The step has let the component start; clearing now leaves only the exception's entries to
  // compare.
  OutLog::mWriteTxt.clear();
  engine::LogException(engine::IoError("disk gone"), "a hook");
  // No step follows the call, so the entries are still in the list. The hook's name joins the
  // message but not the trace.
  EXPECT_EQ(OutLog::mWriteTxt,
            (std::vector<std::string>{" -----------[ LogError ]------------[ ",
                                      "10:36:01 [Exception] : disk gone (in a hook)", "StackTrace: disk gone",
                                      " ]======================= \n"}));
  OutLog::mWriteTxt.clear();
  engine::LogException(engine::script::ScriptError("main:3: boom", "stack traceback:\n\tmain:3: in main chunk"));
  // Stops the test here on a wrong count, since the next line indexes the list.
  ASSERT_EQ(OutLog::mWriteTxt.size(), 4u);
  EXPECT_EQ(OutLog::mWriteTxt[2], "StackTrace: stack traceback:\n\tmain:3: in main chunk");  // a script's own trace
}

TEST_F(OutLogTest, WhileTheStoreFolderIsMissingEntriesAreDroppedAndLaterOnesAppended) {
  ASSERT_FALSE(std::filesystem::exists(Launcher::FileMgr::GetLocalSavePath()));
  SceneObject::Create("Diagnostics").Add<OutLog>();
  engine::Log("before the folder");
  scene.Step();
  // Entries that cannot be written are removed, not kept for a later frame.
  EXPECT_TRUE(OutLog::mWriteTxt.empty());
  EXPECT_FALSE(std::filesystem::exists(Launcher::FileMgr::GetLocalSavePath()));
  std::filesystem::create_directories(Launcher::FileMgr::GetLocalSavePath());
  engine::Log("after the folder");
  scene.Step();
  // The header went with the dropped entries and is not written again once the folder exists.
  EXPECT_EQ(Written(), "10:36:01 [Log] : after the folder\n");
}

// The file is opened without following a link: one planted at its place
// makes that frame's entries drop, the file it points to stays as it was.
TEST_F(OutLogTest, ALinkAtTheLogsPlaceIsNotFollowed) {
  std::filesystem::create_directories(Launcher::FileMgr::GetLocalSavePath());
  SceneObject::Create("Diagnostics").Add<OutLog>();
  // Creates the real log first, so the link takes the place of a file already in use.
  scene.Step();
  const std::filesystem::path outside = std::filesystem::path(Launcher::FileMgr::GetLocalSavePath()).parent_path() / "outside.txt";
  testing_support::WriteFile(outside, "not the log's");
  // create_symlink fails if something already stands at the path.
  std::filesystem::remove(LogFile());
  std::filesystem::create_symlink(outside, LogFile());
  engine::Log("through a link?");
  scene.Step();
  EXPECT_EQ(testing_support::ReadFile(outside), "not the log's");
  EXPECT_TRUE(OutLog::mWriteTxt.empty());
}

TEST_F(OutLogTest, ADestroyedLogStopsListening) {
  SceneObject& holder = SceneObject::Create("Diagnostics");
  holder.Add<OutLog>();
  scene.Step();
  SceneObject::Destroy(holder);
  scene.Step();
  // Removes what the earlier steps may have left, so that an empty list can only mean the next
  // message was not heard.
  OutLog::mWriteTxt.clear();
  engine::Log("after the log was destroyed");
  EXPECT_TRUE(OutLog::mWriteTxt.empty());
}

TEST_F(OutLogTest, LogJoinsItsTextsIntoOneEntry) {
  OutLog::mWriteTxt.clear();
  OutLog::Log({"a", "b", "c"});
  // The separator is a newline and a space, so three texts make one entry of three lines.
  EXPECT_EQ(OutLog::mWriteTxt, std::vector<std::string>{"a\n b\n c"});
}

// The debug button: nothing without templates, copies of each set slot, and
// a press that began outside the button is no press.
TEST_F(OutLogTest, LookCopiesItsTemplatesOnAPressInsideTheButton) {
  SceneObject& tmpl = SceneObject::Create("Spark");
  // Find does not return the inactive template, so a "Spark" found below is a copy.
  tmpl.Activate(false);
  SceneObject& host = SceneObject::Create("Debug");
  Look& look = host.Add<Look>();
  // Takes y measured from the top and turns it into the pointer's y from the bottom: 20 becomes
  // 1060 on the 1080 high screen. Press and release fall in separate frames.
  const auto press = [&](float x, float guiY) {
    engine::Input::QueuePointer({x, 1080 - guiY});
    engine::Input::QueuePress(engine::PointerButton::Left);
    scene.Step();
    engine::Input::QueueRelease(engine::PointerButton::Left);
    scene.Step();
    scene.Step();
  };
  press(20, 20);
  EXPECT_EQ(SceneObject::Find("Spark"), nullptr);  // no templates
  // The empty slot is skipped and the repeated template is copied once for each slot, which gives
  // two.
  look.templates = {nullptr, &tmpl, &tmpl};
  press(20, 20);
  int made = 0;
  // Find gives one object at a time, so each copy is renamed to let the next be found. Ten rounds
  // leave room to notice extra copies.
  for (std::size_t i = 0; i < 10; ++i) {
    if (SceneObject* o = SceneObject::Find("Spark")) {
      ++made;
      o->SetName("Made");
    }
  }
  EXPECT_EQ(made, 2);
  // Pressed outside, released inside: no press.
  engine::Input::QueuePointer({100, 1080 - 100});
  engine::Input::QueuePress(engine::PointerButton::Left);
  scene.Step();
  engine::Input::QueuePointer({20, 1080 - 20});
  engine::Input::QueueRelease(engine::PointerButton::Left);
  scene.Step();
  // The earlier copies are now called "Made", so a "Spark" here could only come from this press.
  EXPECT_EQ(SceneObject::Find("Spark"), nullptr);
}

}  // namespace
