// Game modules loaded from bytes: the sample module's entry component at work
// in a scene, and bytes that cannot be a module refused with a FormatError.
#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/hotupdate/Module.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::hotupdate::Module;
using testing::HasSubstr;
using testing_support::TestScene;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path) {
  const std::string text = testing_support::ReadFile(path);
  return {text.begin(), text.end()};
}

Bytes Prefix(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes Patched(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

TEST(ModuleTest, SampleModuleOffersItsEntryTypeByFullName) {
  const auto module = Module::LoadFromBytes(ReadBytes(STARTSHELL_GAME_MODULE_FILE), "GameDll.dll");
  EXPECT_EQ(module->Name(), "GameDll.dll");
  const engine::ComponentType* type = module->FindType("GameDll.MainBehaviour");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "GameDll.MainBehaviour");
  EXPECT_EQ(module->FindType("MainBehaviour"), nullptr);
  EXPECT_EQ(module->FindType("GameDll.Missing"), nullptr);
}

TEST(ModuleTest, EntryComponentLogsItsHooksAndEveryResultMessage) {
  TestScene scene;
  const auto module = Module::LoadFromBytes(ReadBytes(STARTSHELL_GAME_MODULE_FILE), "GameDll.dll");
  const engine::ComponentType* type = module->FindType("GameDll.MainBehaviour");
  ASSERT_NE(type, nullptr);
  engine::SceneObject& entry = engine::SceneObject::Create("MainBehaviour");
  entry.AttachComponent(type->make());
  scene.Step();
  EXPECT_EQ(scene.Logs().Count("GameDll.MainBehaviour: created on /MainBehaviour"), 1) << scene.Logs().Dump();
  EXPECT_EQ(scene.Logs().Count("GameDll.MainBehaviour: first frame on /MainBehaviour"), 1) << scene.Logs().Dump();

  const std::vector<std::pair<std::string, std::string>> messages = {
      {"OnMessageLoginResult", "{'uid':'7','token':'t','userName':'u','channelType':'3'}"},
      {"OnMessageLoginOutResult", ""},
      {"OnMessagePayResult", "{\"result\":\"true\"}"},
      {"OnJiaoxunMicroCommunityResult", "micro"},
      {"OnJiaoxunTaptapCommunityResult", "taptap"},
      {"OnJiaoxunSdkStartFuncResult", "started"}};
  for (const auto& [message, text] : messages) {
    entry.SendMessage(message, text);
    // The sample masks the login token in its log line.
    const std::string shown = message == "OnMessageLoginResult" ? "{'uid':'7','token':'***','userName':'u','channelType':'3'}" : text;
    const std::string line = "GameDll.MainBehaviour: " + message + (shown.empty() ? "" : " " + shown);
    EXPECT_EQ(scene.Logs().Count(line, engine::LogType::Log), 1) << message << "\n" << scene.Logs().Dump();
  }
  EXPECT_EQ(scene.Logs().CountOfType(engine::LogType::Error), 0) << scene.Logs().Dump();
}

TEST(ModuleTest, ALaterLoadLeavesTheEarlierModulesTypeItsOwn) {
  TestScene scene;
  const Bytes bytes = ReadBytes(STARTSHELL_GAME_MODULE_FILE);
  const auto first = Module::LoadFromBytes(bytes, "GameDll.dll");
  const auto second = Module::LoadFromBytes(bytes, "GameDll.dll");
  const engine::ComponentType* firstType = first->FindType("GameDll.MainBehaviour");
  const engine::ComponentType* secondType = second->FindType("GameDll.MainBehaviour");
  ASSERT_NE(firstType, nullptr);
  ASSERT_NE(secondType, nullptr);
  EXPECT_NE(firstType, secondType);
  engine::SceneObject& entry = engine::SceneObject::Create("MainBehaviour");
  entry.AttachComponent(firstType->make());
  entry.AttachComponent(secondType->make());
  EXPECT_EQ(scene.Logs().Count("GameDll.MainBehaviour: created on"), 2) << scene.Logs().Dump();
}

struct RefusedCase {
  std::string what;
  std::function<Bytes()> bytes;
  std::string message;
};

TEST(ModuleTest, BytesThatAreNotALoadableModuleGiveAFormatError) {
  const Bytes sample = ReadBytes(STARTSHELL_GAME_MODULE_FILE);
  ASSERT_GT(sample.size(), 8192u);  // the truncations below cut inside its header and segments
  const std::vector<RefusedCase> cases = {
      {"empty", [] { return Bytes{}; }, "too short (0 of"},
      {"garbage", [] { return Bytes(4096, 'x'); }, "no ELF magic"},
      {"truncated header", [&] { return Prefix(sample, 40); }, "too short (40 of"},
      {"truncated program headers", [&] { return Prefix(sample, 100); }, "program headers past the end"},
      {"truncated segments", [&] { return Prefix(sample, 4096); }, "ends past its 4096 bytes"},
      {"another word size", [&] { return Patched(sample, EI_CLASS, ELFCLASS32); }, "word size"},
      {"a program, not a library", [&] { return Patched(sample, 16, ET_EXEC); }, "not a shared object"},
      {"no entry point", [] { return ReadBytes(STARTSHELL_NO_ENTRY_MODULE_FILE); },
       "has no entry point \"startshell_register_module_types\""},
      {"a symbol no program defines", [] { return ReadBytes(STARTSHELL_UNRESOLVED_MODULE_FILE); },
       "startshell_test_symbol_nobody_defines"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Module::LoadFromBytes(c.bytes(), "Bad.dll");
      ADD_FAILURE() << "loaded";
    } catch (const engine::FormatError& error) {
      EXPECT_THAT(error.what(), HasSubstr("HOTUPDATE: [Bad.dll] "));
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

}  // namespace
