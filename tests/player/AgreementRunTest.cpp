// The sample app's user agreement through the player on the Windows kind:
// shown at the first start and agreed, hidden at the next; declined on a
// fresh app folder, the run quits and nothing is stored.
#include <gtest/gtest.h>

#include <filesystem>

#include "examples/SampleRelease.h"
#include "examples/StaticServer.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetTable.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/Json.h"
#include "platform/settings/SettingsStore.h"
#include "player/AppFolder.h"
#include "player/Player.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

class AgreementRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogMirror(false);
    examples::WriteSampleCdn(temp_.Path() / "cdn", server_.BaseUrl(), 1);
    examples::WriteSampleApp(App(), server_.BaseUrl() + "/qh.json");
    // The written settings are read back and changed in one key, so the rest of the sample stays
    // as it was. This has to happen before a player loads the folder.
    const fs::path settings = App() / "settings.json";
    const engine::json::NodePtr s = engine::json::Parse(engine::ReadWholeFile(settings));
    s->Set("platform", engine::json::MakeString("Windows"));
    testing_support::WriteFile(settings, engine::json::Write(s, true));
  }
  // The settings store is static and outlives the players, so it is reloaded between tests.
  void TearDown() override { engine::SettingsStore::Reload(); }
  fs::path App() const { return temp_.Path() / "app"; }

  // The app folder is the same for every start. The data folder decides whether it is a first
  // start or a later one.
  std::unique_ptr<player::Player> Start(const fs::path& data) {
    player::PlayerOptions options;
    options.clock = player::ClockMode::Virtual;
    options.maxSeconds = 5;
    auto p = std::make_unique<player::Player>(player::LoadAppFolder(App(), data), options);
    // The order matters: the player for this data folder is made, the settings are read again, and
    // only then does the first frame run and decide whether the panel shows.
    engine::SettingsStore::Reload();
    p->Step();
    return p;
  }
  static bool PanelShown() {
    const engine::SceneObject* panel = engine::SceneObject::Find("AgreementCanvas")->GetTransform().Find("Panel");
    // This reads the panel's own switch, not its parents', and a panel that is not found counts as
    // not shown.
    return panel && panel->IsSelfActive();
  }

  testing_support::TempDir temp_;
  // Members are built in the order they are declared, so temp_ must stand before server_. The
  // comma expression makes the cdn folder before the server is given its path.
  examples::StaticServer server_{(fs::create_directories(temp_.Path() / "cdn"), temp_.Path() / "cdn")};
};

TEST_F(AgreementRunTest, AgreedAtTheFirstStartItStaysHiddenAtTheNext) {
  {
    // The block ends the first player before the second one starts on the same data folder, so
    // only what was stored can carry the answer over.
    auto p = Start(temp_.Path() / "data");
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(p->Press("AgreementCanvas/Panel/Privacy"));
    EXPECT_EQ(engine::Application::OpenedUrls(),
              std::vector<std::string>{"https://agreement.startshell.example/#/pages/agreement/agreement?key=privacy"});
    EXPECT_TRUE(p->Press("AgreementCanvas/Panel/Agree"));
    EXPECT_FALSE(PanelShown());
  }
  auto next = Start(temp_.Path() / "data");
  EXPECT_FALSE(PanelShown());
  // The test driver presses the debug button by its label: its copy is made.
  EXPECT_FALSE(next->PressGui("No such button"));
  // The press is spread over frames: the first step presses the button and the second releases it,
  // and only the release makes the Spark object.
  ASSERT_TRUE(next->PressGui("Click"));
  next->Step();
  EXPECT_EQ(engine::SceneObject::Find("/Spark"), nullptr);  // pressed, not yet released
  next->Step();
  EXPECT_NE(engine::SceneObject::Find("/Spark"), nullptr);
  // The player read the package's asset table before the scene.
  const engine::AssetEntry* sprite = engine::AssetTable::Find(engine::AssetType::Sprite, "hall_background");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(engine::AssetTable::Find(engine::AssetType::Texture, sprite->texture)->width, 1920);
  // Start reloaded the settings for this second run, so the value comes from what the first run
  // stored.
  EXPECT_EQ(engine::SettingsStore::GetInt("UserAgreed"), 1);
}

TEST_F(AgreementRunTest, DeclinedOnAFreshFolderTheRunQuitsStoringNothing) {
  auto p = Start(temp_.Path() / "fresh");
  ASSERT_TRUE(PanelShown());
  EXPECT_TRUE(p->Press("AgreementCanvas/Panel/Decline"));
  // The run must end because the app quits, not because the five seconds set in Start run out.
  EXPECT_EQ(p->Run(), player::RunOutcome::Quit);
  // Reloading first makes the check look at what was stored rather than at values still held in
  // memory. The settings file must not even have been created.
  engine::SettingsStore::Reload();
  EXPECT_FALSE(engine::SettingsStore::HasKey("UserAgreed"));
  EXPECT_FALSE(fs::exists(engine::SettingsStore::FilePath()));
}

}  // namespace
