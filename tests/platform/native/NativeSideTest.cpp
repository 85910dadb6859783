// The native side's stand-ins: native messages and their pass, the Java
// bridge's classes and errors, the scripted answers and the SDK listener.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/native/AggregatorListener.h"
#include "platform/native/AggregatorSdk.h"
#include "platform/native/JavaClass.h"
#include "platform/native/NativeMessages.h"
#include "platform/native/NativeSide.h"
#include "tests/testing/NativeSideScript.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::LogType;
using engine::SceneObject;
using engine::native::JavaClass;
using engine::native::NativeSide;
using testing_support::NativeSideScript;
using testing_support::TestScene;

// Notes its per-frame steps and the messages it receives, in one list.
class Notes : public engine::Behaviour {
 public:
  std::vector<std::string> seen;
  const engine::ReceiverTable& Receivers() const override {
    static const auto table = engine::ReceiverTable::Extend(engine::Behaviour::Receivers()).Receive("Note", &Notes::Note);
    return table;
  }
  void Note(const std::string& text) { seen.push_back(text); }

 protected:
  void Frame() override { seen.push_back("frame"); }
};

engine::AppSettings OnPlatform(engine::Platform platform) {
  engine::AppSettings settings;
  settings.platform = platform;
  settings.identifier = "org.example.app";
  return settings;
}

std::vector<std::string> CallLines() {
  std::vector<std::string> lines;
  for (const auto& call : NativeSide::Calls()) lines.push_back(call.Describe());
  return lines;
}

TEST(NativeMessagesTest, DeliveredInOrderBeforeTheFrameStepFromAnyThread) {
  TestScene scene;
  NativeSideScript().Apply();
  Notes& notes = SceneObject::Create("Receiver").Add<Notes>();
  scene.Step();  // its first frame
  notes.seen.clear();
  engine::native::QueueNativeMessage("Receiver", "Note", "main 1");
  std::thread worker([] {
    for (int i = 0; i < 3; ++i) engine::native::QueueNativeMessage("Receiver", "Note", "worker " + std::to_string(i));
  });
  worker.join();
  engine::native::QueueNativeMessage("Receiver", "Note", "main 2");
  scene.Step();
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"main 1", "worker 0", "worker 1", "worker 2", "main 2", "frame"}));
}

TEST(NativeMessagesTest, AMissingObjectOrReceiverNamesTheMessageNeverItsText) {
  TestScene scene;
  NativeSideScript().Apply();
  SceneObject::Create("Plain");
  SceneObject& asleep = SceneObject::Create("Asleep");
  asleep.Add<Notes>();
  asleep.Activate(false);
  engine::native::QueueNativeMessage("Nobody", "Note", "secret-token-1");
  engine::native::QueueNativeMessage("Asleep", "Note", "secret-token-2");
  engine::native::QueueNativeMessage("Plain", "Note", "secret-token-3");
  scene.Step();
  EXPECT_EQ(scene.Logs().Count("NATIVE: [Nobody] message \"Note\": no active object", LogType::Error), 1);
  EXPECT_EQ(scene.Logs().Count("NATIVE: [Asleep] message \"Note\": no active object", LogType::Error), 1);
  EXPECT_EQ(scene.Logs().Count("ENGINE: [/Plain] SendMessage \"Note\" has no receiver", LogType::Error), 1);
  EXPECT_FALSE(scene.Logs().Contains("secret-token")) << scene.Logs().Dump();
}

TEST(JavaClassTest, ActivityStaticCallsAreRecordedWithTheirArguments) {
  TestScene scene(OnPlatform(engine::Platform::Android));
  NativeSideScript().Apply();
  JavaClass activity("org.example.app.MainActivity");
  activity.CallStatic("OnCmdLogin", {"quick \"1\""});
  activity.CallStatic("OnTpSDKInit");
  EXPECT_EQ(CallLines(), (std::vector<std::string>{
                             "java static org.example.app.MainActivity.OnCmdLogin(\"quick \\\"1\\\"\")",
                             "java static org.example.app.MainActivity.OnTpSDKInit()"}));
}

TEST(JavaClassTest, UnknownClassMethodFieldOrPlatformIsAClearError) {
  TestScene scene(OnPlatform(engine::Platform::Android));
  NativeSideScript().Apply();
  EXPECT_THROW(JavaClass("org.other.MainActivity"), engine::NotFoundError);
  JavaClass activity("org.example.app.MainActivity");
  EXPECT_THROW(activity.CallStatic("OnCmdFly", {"x"}), engine::NotFoundError);
  EXPECT_THROW(activity.CallStatic("OnCmdLogin"), engine::NotFoundError);          // takes one text
  EXPECT_THROW(activity.CallStatic("OnCmdLogout", {"x"}), engine::NotFoundError);  // takes none
  EXPECT_THROW(activity.GetStatic("currentActivity"), engine::NotFoundError);
  EXPECT_TRUE(NativeSide::Calls().empty());
  engine::Application::MutableSettings().platform = engine::Platform::Windows;
  try {
    JavaClass("org.example.app.MainActivity");
    FAIL() << "a Java class was reached off Android";
  } catch (const engine::StateError& e) {
    EXPECT_STREQ(e.what(), "JAVA: [org.example.app.MainActivity] cannot be reached: the platform is Windows, not Android");
  }
}

TEST(JavaClassTest, PackageInformationOnlyForInstalledPackages) {
  TestScene scene(OnPlatform(engine::Platform::Android));
  NativeSideScript().Installed("org.present").Apply();
  const engine::native::JavaObject manager =
      JavaClass(NativeSide::Script().playerActivityClass).GetStatic("currentActivity").Call("packageManager");
  EXPECT_FALSE(manager.Call("packageInfo", {std::string("org.present"), 0}).IsNull());
  EXPECT_THROW(manager.Call("packageInfo", {std::string("org.absent"), 0}), engine::NotFoundError);
  EXPECT_EQ(CallLines().back(), "java call package manager.packageInfo(\"org.absent\", \"0\")");
}

TEST(NativeScriptTest, AnswersArriveAfterTheirFramesAndUnscriptedCallsAreOnlyRecorded) {
  TestScene scene(OnPlatform(engine::Platform::Android));
  NativeSideScript()
      .Message("OnCmdLogin", "Receiver", "Note", "login answered", 2)
      .Timed(3, "Receiver", "Note", "timed")
      .Apply();
  Notes& notes = SceneObject::Create("Receiver").Add<Notes>();
  JavaClass("org.example.app.MainActivity").CallStatic("OnCmdLogin", {"x"});
  JavaClass("org.example.app.MainActivity").CallStatic("OnCmdLogout");  // unscripted
  scene.Step(2);
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"frame", "frame"}));
  scene.Step();
  EXPECT_EQ(notes.seen, (std::vector<std::string>{"frame", "frame", "timed", "login answered", "frame"}));
  EXPECT_EQ(NativeSide::Calls().size(), 2u);
}

TEST(NativeScriptTest, ReadsBackWhatItWrites) {
  NativeSideScript built;
  built.Message("OnCmdPay", "Launcher", "OnPayResult", "paid", 1)
      .Callback("sdk.Login", "OnLoginSuccess", R"({"userId":"u"})", 3)
      .Timed(5, "Launcher", "OnJiaoxunMedia", "M1")
      .Installed("com.taptap")
      .ChannelType(7)
      .UseSdkExitWindow(true);
  const auto read = engine::native::ReadNativeScript(*engine::json::Parse(built.Json()));
  EXPECT_EQ(engine::json::Write(engine::native::WriteNativeScript(read)),
            engine::json::Write(engine::native::WriteNativeScript(built.Script())));
  EXPECT_THROW(engine::native::ReadNativeScript(*engine::json::Parse(R"({"answers":{"OnCmdPay":[{"after":-1,"object":"a","message":"b"}]}})")),
               engine::FormatError);
}

// Records the callbacks it gets, with their records.
class Listener : public engine::native::AggregatorListener {
 public:
  std::vector<std::string> got;
  void OnLoginSuccess(const engine::native::UserRecord& u) override { got.push_back("login " + u.userId + "/" + u.token); }
  void OnPayCancel(const engine::native::PayResult& p) override { got.push_back("cancel " + p.orderId); }
  void OnExitSuccess() override { got.push_back("exit"); }
};

TEST(AggregatorListenerTest, PayloadsBecomeRecordsAndABadOneIsAnError) {
  TestScene scene(OnPlatform(engine::Platform::Android));
  NativeSideScript()
      .Callback("sdk.Login", "OnLoginSuccess", R"({"userId":"u1","token":"t'1"})")
      .Callback("sdk.Exit", "OnExitSuccess")
      .Apply();
  Listener& listener = SceneObject::Create("SDK").Add<Listener>();
  engine::native::AggregatorSdk::SetListener("SDK");
  engine::native::AggregatorSdk::Login();
  engine::native::AggregatorSdk::Exit();
  engine::native::QueueNativeMessage("SDK", "OnPayCancel", R"({"orderId":"o9"})");
  engine::native::QueueNativeMessage("SDK", "OnLoginSuccess", R"({"userId":5})");
  engine::native::QueueNativeMessage("SDK", "OnLoginSuccess", "not json");
  engine::native::QueueNativeMessage("SDK", "OnExitSuccess", R"({"x":1})");
  scene.Step();
  EXPECT_EQ(listener.got, (std::vector<std::string>{"cancel o9", "login u1/t'1", "exit"}));
  EXPECT_EQ(scene.Logs().CountOfType(LogType::Exception), 3) << scene.Logs().Dump();
  EXPECT_EQ(scene.Logs().Count("SDK: user record member \"userId\": string expected, got integer"), 1);
}

TEST(AggregatorSdkTest, EndingTheGameAsksTheAppToQuit) {
  TestScene scene(OnPlatform(engine::Platform::Android));
  NativeSideScript().ChannelType(12).Apply();
  EXPECT_EQ(engine::native::AggregatorSdk::ChannelType(), 12);
  EXPECT_FALSE(engine::Application::QuitRequested());
  engine::native::AggregatorSdk::EndGame();
  EXPECT_TRUE(engine::Application::QuitRequested());
  EXPECT_EQ(CallLines(), (std::vector<std::string>{"sdk aggregator.ChannelType()", "sdk aggregator.EndGame()"}));
}

}  // namespace
