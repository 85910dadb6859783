// The hand-over to the game on a test scene: a launcher (and a receiver of
// "StartLoadLua", or the Lua host) on "Launcher", entered into ReflectionDll
// after its first frame, with an app package and a local store made per
// case. Covers where the game module and the script bundle are read from,
// missing and refused system modules, game modules that do not load, the
// entry object found or created, and the byte map emptied every time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/LoadMetadata.h"
#include "launcher/LuaLoader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/hotupdate/SystemModules.h"
#include "tests/launcher/LauncherMainProbe.h"
#include "tests/launcher/LuaHostTesting.h"
#include "tests/launcher/StoreTesting.h"
#include "tests/testing/AppPackage.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::LogType;
using engine::SceneObject;
using Launcher::FileMgr;
using Launcher::LauncherMain;
using Launcher::LoadMetadata;
using Launcher::LoadState;
using lua_host_testing::IndexOf;
using testing_support::TestScene;

constexpr const char* kGameFile = "GameDll.dll.bytes";
constexpr const char* kEntryType = "GameDll.MainBehaviour";
constexpr const char* kStarted = "recorder: StartLoadLua";

std::string GameModule() { return testing_support::ReadFile(STARTSHELL_GAME_MODULE_FILE); }

std::string SystemModule(const std::string& name) {
  const std::vector<std::uint8_t> bytes = engine::hotupdate::SystemModuleBytes(name);
  return {bytes.begin(), bytes.end()};
}

// Where a file lies: the local store, the app package, or both (with other contents).
enum class Where { Store, Package, Both };

// Receives "StartLoadLua" on the launcher object in place of the Lua host,
// and notes how many module bytes were still held when it arrived.
class StartRecorder : public engine::Component {
 public:
  int starts = 0;
  std::size_t heldAtStart = 0;

  const engine::ReceiverTable& Receivers() const override {
    static const auto table = engine::ReceiverTable().Receive("StartLoadLua", &StartRecorder::StartLoadLua);
    return table;
  }
  void StartLoadLua() {
    ++starts;
    heldAtStart = LauncherMain::s_assetDatas.size();
    engine::Log(kStarted);
  }
};

// The entry component on `object`, or nullptr.
engine::Component* EntryComponent(const SceneObject* object) {
  if (!object) return nullptr;
  for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
    if (object->ComponentAt(i).TypeName() == kEntryType) return &object->ComponentAt(i);
  }
  return nullptr;
}

class HandOverTest : public ::testing::Test {
 protected:
  HandOverTest() { NewScene(); }
  ~HandOverTest() override {
    scene_.reset();
    ResetStatics();
  }

  // A fresh scene and store, and a package of every system module and the game module.
  void NewScene() {
    scene_.reset();
    ResetStatics();
    scene_ = std::make_unique<TestScene>();
    packaged_.clear();
    for (const std::string& name : LoadMetadata::AOTMetaAssemblyNames) packaged_[name + ".bytes"] = SystemModule(name);
    packaged_[kGameFile] = GameModule();
  }
  static void ResetStatics() {
    LauncherMain::s_MainBhvObj = nullptr;
    LauncherMain::s_assetDatas.clear();
  }

  // Puts `file` where `where` says: `wanted` there, or in the store with `other` in the package for Both.
  void Place(const std::string& file, Where where, const std::string& wanted, const std::string& other) {
    packaged_.erase(file);
    if (where != Where::Package) store_testing::PutInStore(file, wanted);
    if (where != Where::Store) packaged_[file] = where == Where::Both ? other : wanted;
  }
  static std::string StoreUrl(const std::string& file) { return "file:///" + FileMgr::GetLocalSavePath() + "/" + file; }
  static std::string PackageUrl(const std::string& file) {
    return "jar:file://" + engine::Application::DataFolder() + "!/assets/BundleDB/" + file;
  }
  std::string UrlOf(const std::string& file, Where where) const {
    return where == Where::Package ? PackageUrl(file) : StoreUrl(file);
  }

  // Writes the package, puts a launcher and the Lua host (or a recorder) on
  // "Launcher", runs the launcher's first frame, then enters ReflectionDll
  // with a clear log and runs every routine out.
  void HandOver(bool withLuaHost = false, const std::function<void(LauncherMain&)>& beforeHandOver = {}) {
    testing_support::AppPackage package;
    for (const auto& [file, content] : packaged_) package.Add("assets/BundleDB/" + file, content);
    package.Write(engine::Application::DataFolder());
    SceneObject& object = SceneObject::Create("Launcher");
    launcher_ = &object.Add<LauncherMain>();
    if (withLuaHost) {
      object.Add<LuaLoader>();
      recorder_ = nullptr;
    } else {
      recorder_ = &object.Add<StartRecorder>();
    }
    scene_->Step();
    launcher_->StopAllRoutines();  // the background loading of the first frame
    Logs().Clear();
    LauncherMain::s_assetDatas["left over"] = {1, 2, 3};  // nothing survives the hand-over
    if (beforeHandOver) beforeHandOver(*launcher_);
    launcher_->SetState(LoadState::ReflectionDll);
    ASSERT_TRUE(lua_host_testing::RunRoutinesOut(*scene_)) << Logs().Dump();
    EXPECT_EQ(launcher_->GetState(), LoadState::Finished);
    EXPECT_TRUE(LauncherMain::s_assetDatas.empty());
    if (recorder_) {
      EXPECT_EQ(recorder_->starts, 1) << Logs().Dump();
      EXPECT_EQ(recorder_->heldAtStart, 0u) << "the bytes are dropped before the Lua host starts";
    }
  }

  // The addresses the hand-over read, in order.
  std::vector<std::string> ReadAddresses() const {
    std::vector<std::string> urls;
    for (const auto& entry : scene_->Logs().Entries()) {
      if (entry.message.starts_with("Load Raw From Path  ")) urls.push_back(entry.message.substr(20));
    }
    return urls;
  }
  static std::vector<std::string> PackagedSystemModules() {
    std::vector<std::string> urls;
    for (const std::string& name : LoadMetadata::AOTMetaAssemblyNames) urls.push_back(PackageUrl(name + ".bytes"));
    return urls;
  }
  // The scene's "MainBehaviour" with a child "main"; the child starts inactive.
  static SceneObject& EntryInScene(bool active = true) {
    SceneObject& entry = SceneObject::Create("MainBehaviour");
    SceneObject& main = SceneObject::Create("main", &entry);
    main.Activate(false);
    entry.Activate(active);
    return main;
  }

  testing_support::LogCapture& Logs() { return scene_->Logs(); }

  std::unique_ptr<TestScene> scene_;
  std::map<std::string, std::string> packaged_;  // files under "assets/BundleDB/"
  LauncherMain* launcher_ = nullptr;
  StartRecorder* recorder_ = nullptr;
};

// ---- where the files are read from ------------------------------------------------

TEST_F(HandOverTest, TheGameModuleIsReadFromTheStoreBeforeThePackage) {
  struct Case {
    const char* what;
    Where where;
    bool goodWanted;  // the copy read is the real module (else garbage); the other copy is the opposite
  };
  const Case cases[] = {{"package only", Where::Package, true},
                        {"store only", Where::Store, true},
                        {"both, a damaged package copy", Where::Both, true},
                        {"both, a damaged store copy", Where::Both, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    const std::string good = GameModule();
    const std::string damaged = "not a shared object";
    Place(kGameFile, c.where, c.goodWanted ? good : damaged, c.goodWanted ? damaged : good);
    HandOver();
    std::vector<std::string> expected{UrlOf(kGameFile, c.where)};
    for (const std::string& url : PackagedSystemModules()) expected.push_back(url);
    EXPECT_EQ(ReadAddresses(), expected);
    EXPECT_EQ(Logs().Count("Raw Load Exception:", LogType::Error), c.goodWanted ? 0 : 1) << Logs().Dump();
    EXPECT_EQ(EntryComponent(LauncherMain::s_MainBhvObj.Get()) != nullptr, c.goodWanted);
  }
}

TEST_F(HandOverTest, TheScriptBundleIsReadFromTheStoreBeforeThePackage) {
  using lua_host_testing::Module;
  using lua_host_testing::ScriptBundle;
  const std::string fromStore = ScriptBundle({Module("main", "print('main from the store')")});
  const std::string fromPackage = ScriptBundle({Module("main", "print('main from the package')")});
  struct Case {
    Where where;
    const char* ran;
  };
  const Case cases[] = {{Where::Package, "main from the package"},
                        {Where::Store, "main from the store"},
                        {Where::Both, "main from the store"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ran);
    NewScene();
    Place("luasrc.orbel", c.where, c.where == Where::Package ? fromPackage : fromStore, fromPackage);
    HandOver(true);
    EXPECT_EQ(Logs().Count("[LUA] LoadLuaInOneFileCoroutine() Load File ==== " + UrlOf("luasrc.orbel", c.where),
                           LogType::Log),
              1)
        << Logs().Dump();
    EXPECT_EQ(Logs().Count(c.ran, LogType::Log), 1) << Logs().Dump();
    EXPECT_EQ(Logs().Count("main from"), 1);
  }
}

// ---- only verified store files are used -------------------------------------------------

// A store copy is read only when the local manifest (the launcher's copy once
// a check has read it, else the stored "files.ini") lists it with `ST` 0 and
// the file's MD5 as its `SI`; otherwise the packaged copy, with a warning.
TEST_F(HandOverTest, AStoreCopyThatIsNotListedAsVerifiedIsNeverLoaded) {
  using lua_host_testing::Module;
  using lua_host_testing::ScriptBundle;
  enum class Listing { Verified, NotVerified, WrongSign, Unlisted, NoManifest, VerifiedOnDiskNotInMemory };
  struct Case {
    const char* what;
    Listing listing;
  };
  const Case cases[] = {{"listed as verified", Listing::Verified},
                        {"listed with ST 1", Listing::NotVerified},
                        {"listed with ST 0 and another MD5", Listing::WrongSign},
                        {"not listed", Listing::Unlisted},
                        {"no local manifest", Listing::NoManifest},
                        {"verified on disk, marked in the launcher's copy", Listing::VerifiedOnDiskNotInMemory}};
  const std::string storeScripts = ScriptBundle({Module("main", "print('main from the store')")});
  const std::string packagedScripts = ScriptBundle({Module("main", "print('main from the package')")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    // The store's game module is garbage that fails to load: loaded, it logs "Raw Load Exception:".
    const std::string wrongModule = "a wrong file under the final name";
    packaged_["luasrc.orbel"] = packagedScripts;
    if (c.listing != Listing::Unlisted) {
      const int state = c.listing == Listing::NotVerified ? 1 : 0;
      const std::optional<std::string> sign =
          c.listing == Listing::WrongSign ? std::optional<std::string>("0123456789abcdef0123456789abcdef") : std::nullopt;
      store_testing::PutInStore(kGameFile, wrongModule, state, sign);
      store_testing::PutInStore("luasrc.orbel", storeScripts, state, sign);
    }
    store_testing::PutInStore("other.bin", "makes a manifest of the unlisted case");
    if (c.listing == Listing::Unlisted) {
      testing_support::WriteFile(FileMgr::GetLocalSavePath() + "/" + kGameFile, wrongModule);
      testing_support::WriteFile(FileMgr::GetLocalSavePath() + "/luasrc.orbel", storeScripts);
    }
    if (c.listing == Listing::NoManifest) std::filesystem::remove(FileMgr::GetLocalSavePathOfFilesIni());
    HandOver(true, [&](LauncherMain& launcher) {
      if (c.listing != Listing::VerifiedOnDiskNotInMemory) return;
      auto inMemory = std::make_shared<FileMgr>();
      ASSERT_TRUE(inMemory->InitWithString(testing_support::ReadFile(FileMgr::GetLocalSavePathOfFilesIni())));
      inMemory->SetStateForAll(FileMgr::FileState::NeedUpdate);
      Launcher::LauncherMainProbe::LocalManifest(launcher) = inMemory;
    });
    const bool fromStore = c.listing == Listing::Verified;
    EXPECT_EQ(ReadAddresses().front(), fromStore ? StoreUrl(kGameFile) : PackageUrl(kGameFile));
    EXPECT_EQ(Logs().Count("Raw Load Exception:", LogType::Error), fromStore ? 1 : 0) << Logs().Dump();
    EXPECT_EQ(Logs().Count(fromStore ? "main from the store" : "main from the package", LogType::Log), 1)
        << Logs().Dump();
    for (const std::string file : {kGameFile, "luasrc.orbel"}) {
      EXPECT_EQ(Logs().Count("LauncherMain: [" + FileMgr::GetLocalSavePath() + "/" + file + "] ", LogType::Warning),
                fromStore ? 0 : 1)
          << Logs().Dump();
    }
    EXPECT_EQ(Logs().Count(": the packaged copy is used", LogType::Warning), fromStore ? 0 : 2);
  }
}

// Anything but a regular file under a module's name counts as no file, and
// looking at it never stops the hand-over before "StartLoadLua".
TEST_F(HandOverTest, ALinkLoopOrAFolderUnderAModulesNameCountsAsNoFile) {
  using lua_host_testing::Module;
  using lua_host_testing::ScriptBundle;
  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "a link loop" : "a folder");
    NewScene();
    packaged_["luasrc.orbel"] = ScriptBundle({Module("main", "print('main from the package')")});
    std::filesystem::create_directories(FileMgr::GetLocalSavePath());
    for (const std::string file : {kGameFile, "luasrc.orbel"}) {
      const std::filesystem::path path = FileMgr::GetLocalSavePath() + "/" + file;
      if (loop) {
        std::filesystem::create_symlink(path, path);
      } else {
        std::filesystem::create_directories(path / "inside");
      }
    }
    HandOver(true);
    EXPECT_EQ(ReadAddresses().front(), PackageUrl(kGameFile));
    EXPECT_NE(EntryComponent(LauncherMain::s_MainBhvObj.Get()), nullptr) << Logs().Dump();
    EXPECT_EQ(Logs().Count("main from the package", LogType::Log), 1) << "StartLoadLua was sent\n" << Logs().Dump();
  }
}

// ---- the system modules --------------------------------------------------------------

TEST_F(HandOverTest, ASecondSystemModuleThatIsMissingOrRefusedLeavesTheRestGoing) {
  const std::vector<std::string>& names = LoadMetadata::AOTMetaAssemblyNames;
  ASSERT_EQ(names.size(), 3u);
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: the file is nowhere
    const char* readError;               // the read's line, or nothing
    std::string supplement;              // the second module's supplement line (error level)
  };
  const Case cases[] = {
      {"missing", std::nullopt, "load Raw Error!", "======= [" + names[1] + "] == null ======="},
      {"empty", "", nullptr, "======= Error LoadMetadataForAOTAssembly:" + names[1] + ". mode:Superset ret:NotAModule"},
      {"not a module", "junk", nullptr,
       "======= Error LoadMetadataForAOTAssembly:" + names[1] + ". mode:Superset ret:NotAModule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    packaged_.erase(names[1] + ".bytes");
    if (c.content) packaged_[names[1] + ".bytes"] = *c.content;
    HandOver();
    EXPECT_EQ(ReadAddresses().size(), 4u) << "every name is read";
    EXPECT_EQ(Logs().Count("load Raw Error!", LogType::Error), c.readError ? 1 : 0) << Logs().Dump();
    EXPECT_EQ(Logs().Count(c.supplement, LogType::Error), 1) << Logs().Dump();
    // The supplement goes on with the third name, in order, and the game module still loads.
    const std::string ok = ". mode:Superset ret:Ok";
    const int order[] = {IndexOf(Logs(), "=======LoadMetadataForAOTAssembly start======="),
                         IndexOf(Logs(), "======= LoadMetadataForAOTAssembly:" + names[0] + ok),
                         IndexOf(Logs(), c.supplement),
                         IndexOf(Logs(), "======= LoadMetadataForAOTAssembly:" + names[2] + ok),
                         IndexOf(Logs(), "=======LoadMetadataForAOTAssembly end ======="),
                         IndexOf(Logs(), "LLLLLLLLLLLLLoad Raw Class MainBehaviour OK "),
                         IndexOf(Logs(), kStarted)};
    for (std::size_t i = 0; i < std::size(order); ++i) {
      EXPECT_GE(order[i], 0) << "line " << i << " missing\n" << Logs().Dump();
      if (i > 0) {
        EXPECT_LT(order[i - 1], order[i]) << "line " << i << " out of order\n" << Logs().Dump();
      }
    }
    EXPECT_NE(EntryComponent(LauncherMain::s_MainBhvObj.Get()), nullptr);
    EXPECT_EQ(Logs().Count("Raw Load Exception:"), 0);
  }
}

// ---- the game module and the entry object ----------------------------------------------

TEST_F(HandOverTest, AGameModuleThatDoesNotLoadLeavesTheEntryObjectAndStillStartsTheLuaHost) {
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: the file is nowhere
  };
  const std::string module = GameModule();
  const Case cases[] = {{"missing", std::nullopt},
                        {"empty", ""},
                        {"garbage", "\x7f" "ELF but nothing more"},
                        {"cut inside its loaded segments", module.substr(0, 4096)}};
  for (const Case& c : cases) {
    for (bool entryInScene : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (entryInScene ? ", with an entry object" : ""));
      NewScene();
      packaged_.erase(kGameFile);
      if (c.content) packaged_[kGameFile] = *c.content;
      SceneObject* main = entryInScene ? &EntryInScene() : nullptr;
      HandOver();
      EXPECT_EQ(Logs().Count("load Raw Error!", LogType::Error), c.content ? 0 : 1) << Logs().Dump();
      EXPECT_EQ(Logs().Count("Raw Load Exception:", LogType::Error), 1) << Logs().Dump();
      EXPECT_LT(IndexOf(Logs(), "Raw Load Exception:"), IndexOf(Logs(), kStarted));
      EXPECT_EQ(Logs().Count("LLLLLLLLLLLLLoad Raw Class"), 0);
      // The entry object is left as it was.
      EXPECT_EQ(LauncherMain::s_MainBhvObj.Get(), main);
      if (main) {
        EXPECT_EQ(main->Name(), "main");
        EXPECT_FALSE(main->IsSelfActive());
        EXPECT_EQ(EntryComponent(main), nullptr);
      }
    }
  }
}

TEST_F(HandOverTest, TheEntryComponentGoesOnTheMainChildOfTheEntryObjectOrOnANewObject) {
  enum class Scene { MainChild, NoEntry, EntryWithoutMain, InactiveEntry };
  struct Case {
    const char* what;
    Scene scene;
  };
  const Case cases[] = {{"an entry object with a main child", Scene::MainChild},
                        {"no entry object", Scene::NoEntry},
                        {"an entry object without a main child", Scene::EntryWithoutMain},
                        {"an inactive entry object", Scene::InactiveEntry}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    SceneObject* found = nullptr;
    SceneObject* present = nullptr;
    switch (c.scene) {
      case Scene::MainChild: found = &EntryInScene(); break;
      case Scene::NoEntry: break;
      case Scene::EntryWithoutMain: present = &SceneObject::Create("MainBehaviour"); break;
      case Scene::InactiveEntry: present = &EntryInScene(false); break;
    }
    HandOver();
    SceneObject* entry = LauncherMain::s_MainBhvObj.Get();
    ASSERT_NE(entry, nullptr) << Logs().Dump();
    if (found) {
      EXPECT_EQ(entry, found);
      EXPECT_EQ(SceneObject::Describe(entry), "/MainBehaviour/MainBehaviour");
      EXPECT_EQ(EntryComponent(&found->GetTransform().Parent()->Owner()), nullptr) << "not on the parent";
    } else {
      EXPECT_NE(entry, present);
      EXPECT_EQ(SceneObject::Describe(entry), "/MainBehaviour") << "a new object at the top of the scene";
    }
    EXPECT_EQ(entry->Name(), "MainBehaviour");
    EXPECT_TRUE(entry->IsActiveInTree());
    EXPECT_NE(EntryComponent(entry), nullptr);
    EXPECT_EQ(Logs().Count("GameDll.MainBehaviour: created on " + SceneObject::Describe(entry), LogType::Log), 1)
        << Logs().Dump();
    EXPECT_LT(IndexOf(Logs(), "GameDll.MainBehaviour: created on "), IndexOf(Logs(), kStarted))
        << "attached before the Lua host starts";
  }
}

}  // namespace
