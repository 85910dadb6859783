// The user-agreement panel over the four platform kinds and the stored
// consent, agreeing across a restart, declining, and the native side's
// consent values; and the agreement pages.
#include "bridge/AgreementPopup.h"

#include <gtest/gtest.h>

#include <functional>

#include "bridge/Agreement.h"
#include "bridge/BridgeComponents.h"
#include "platform/assets/Template.h"
#include "platform/engine/Application.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/UiComponents.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Platform;
using engine::SceneObject;
using engine::SettingsStore;

// The panel starts inactive, so a test that finds it active knows the component switched it on.
// The references are written as paths below the root object, so renaming a child here means
// changing the matching "ref" too.
constexpr const char* kPopup = R"({"name": "Agreement",
  "components": [{"type": "AgreementPopup", "fields": {"agreementPanel": {"ref": "Panel"},
                  "agreeButton": {"ref": "Panel/Agree"}, "declineButton": {"ref": "Panel/Decline"}}}],
  "children": [{"name": "Panel", "active": false, "children": [
    {"name": "Agree", "components": [{"type": "Button"}]},
    {"name": "Decline", "components": [{"type": "Button"}]}]}]})";

// The site has no trailing slash, because the page addresses add their own "/#/". A case that
// needs the setting absent erases it once its scene is built.
engine::AppSettings On(Platform platform) {
  engine::AppSettings s;
  s.platform = platform;
  s.switches["agreementSite"] = "https://pages.example";
  return s;
}

class AgreementPopupTest : public ::testing::Test {
 protected:
  // The component types must be registered before kPopup is spawned, since the template names
  // "Button" and "AgreementPopup" only as strings.
  AgreementPopupTest() {
    engine::RegisterUiComponents();
    Launcher::RegisterBridgeComponents();
    SettingsStore::Reload();
  }
  ~AgreementPopupTest() override { SettingsStore::Reload(); }
  // Steps the scene once after spawning, so callers see the popup as it stands after its first
  // frame, when the choice between shown and hidden has been made. Get gives null for an absent
  // component, so the dereference relies on kPopup putting AgreementPopup on the root object.
  AgreementPopup& Start(testing_support::TestScene& scene) {
    SceneObject& root = engine::Spawn(engine::json::Parse(kPopup));
    scene.Step();
    return *root.Get<AgreementPopup>();
  }
};

TEST_F(AgreementPopupTest, ThePanelShowsAndIsBoundOrStaysHiddenByPlatformAndStoredConsent) {
  // Android hides the panel and the editor shows it whatever is stored. On iOS and Windows the
  // stored consent decides: absent shows the panel, present hides it.
  const struct {
    Platform platform;
    bool stored;
    bool shown;
  } cases[] = {
      {Platform::Android, false, false}, {Platform::Android, true, false}, {Platform::IOS, false, true},
      {Platform::IOS, true, false},      {Platform::Windows, false, true}, {Platform::Windows, true, false},
      {Platform::Editor, false, true},   {Platform::Editor, true, true},
  };
  for (const auto& c : cases) {
    testing_support::TestScene scene(On(c.platform));
    // The order matters: the store is reloaded for this case's scene and the consent saved before
    // Start, because the popup makes its choice during the step in there.
    SettingsStore::Reload();
    if (c.stored) {
      SettingsStore::SetInt("UserAgreed", 0);  // its presence, not its value, counts
      SettingsStore::Save();
    }
    AgreementPopup& popup = Start(scene);
    const std::string name = std::string(engine::ToString(c.platform)) + (c.stored ? " stored" : " fresh");
    EXPECT_EQ(popup.agreementPanel->IsSelfActive(), c.shown) << name;
    // A hidden panel leaves both buttons unbound. Comparing with exactly one handler when shown
    // also catches a button that is bound twice.
    EXPECT_EQ(popup.agreeButton->CodeHandlerCount(), c.shown ? 1u : 0u) << name;
    EXPECT_EQ(popup.declineButton->CodeHandlerCount(), c.shown ? 1u : 0u) << name;
  }
}

TEST_F(AgreementPopupTest, AgreeingSurvivesARestartAndDecliningQuitsStoringNothing) {
  testing_support::TestScene scene(On(Platform::Windows));
  AgreementPopup& declined = Start(scene);
  EXPECT_TRUE(declined.declineButton->Click());
  EXPECT_TRUE(engine::Application::QuitRequested());
  // Reading the store again means the check looks at what was saved, not at values held in memory.
  SettingsStore::Reload();
  EXPECT_FALSE(SettingsStore::HasKey("UserAgreed"));
  // Clears the pending quit, so the second half begins as if nobody had declined. The scene is the
  // same one, and the declined popup stays in it beside the new one.
  engine::Application::CancelQuitRequest();

  AgreementPopup& popup = Start(scene);
  EXPECT_TRUE(popup.agreeButton->Click());
  EXPECT_FALSE(popup.agreementPanel->IsSelfActive());
  SettingsStore::Reload();  // as a new start reads it
  EXPECT_EQ(SettingsStore::GetInt("UserAgreed"), 1);
  // A third popup stands in for the restart: it finds the saved 1 and keeps its panel hidden.
  AgreementPopup& again = Start(scene);
  EXPECT_FALSE(again.agreementPanel->IsSelfActive());
}

TEST_F(AgreementPopupTest, TheNativeSidesConsentValueIsStoredOnlyWhenItIsADecimalInteger) {
  // Accepted is one optional sign followed by digits, with a result that fits 32 bits. So "+7"
  // gives 7, while "+-1" has two signs, "-" has no digits, "99999999999" is above 2147483647, and
  // a space on either side is refused.
  const struct {
    const char* value;
    bool taken;
    int stored;
  } cases[] = {{"0", true, 0},        {"-3", true, -3},  {"+7", true, 7},           {"2147483647", true, INT32_MAX},
               {"x", false, 0},       {"", false, 0},    {"99999999999", false, 0}, {"-", false, 0},
               {"+-1", false, 0},     {" 1", false, 0},  {"1 ", false, 0},          {"0x10", false, 0}};
  for (const auto& c : cases) {
    testing_support::TestScene scene(On(Platform::Windows));
    SettingsStore::Reload();
    AgreementPopup& popup = Start(scene);
    popup.Owner().SendMessage("SdkSetUserAgreed", c.value);
    SettingsStore::Reload();
    // GetInt gives 0 both for a stored "0" and for a missing key, so HasKey is what tells the
    // accepted "0" from the refused "x".
    EXPECT_EQ(SettingsStore::HasKey("UserAgreed"), c.taken) << c.value;
    EXPECT_EQ(SettingsStore::GetInt("UserAgreed"), c.stored) << c.value;
    // Any accepted value closes the panel, 0 and -3 included: the number is stored but not judged.
    // A refused one leaves the panel open and one exception in the log.
    EXPECT_EQ(popup.agreementPanel->IsSelfActive(), !c.taken) << c.value;
    EXPECT_EQ(scene.Logs().CountOfType(engine::LogType::Exception), c.taken ? 0 : 1) << c.value;
  }
}

TEST_F(AgreementPopupTest, ThePagesOpenUnderTheConfiguredSite) {
  testing_support::TestScene scene(On(Platform::Windows));
  Agreement& agreement = SceneObject::Create("Pages").Add<Agreement>();
  agreement.ShowPrivacy();
  agreement.ShowUserAgreement();
  // Both pages share one path and differ only in the key. The list is compared whole, so the order
  // of opening counts as well.
  EXPECT_EQ(engine::Application::OpenedUrls(),
            (std::vector<std::string>{"https://pages.example/#/pages/agreement/agreement?key=privacy",
                                      "https://pages.example/#/pages/agreement/agreement?key=user"}));
}

// What is missing is named with the object's path or the component.
TEST_F(AgreementPopupTest, WhatIsMissingIsReportedInTheBridgesOwnShape) {
  const struct {
    const char* name;
    Platform platform;
    // Held as a function so that the objects are created only after the scene of the case exists.
    std::function<void()> act;
    engine::LogType type;
    const char* expected;
  } cases[] = {
      {"no references", Platform::Windows, [] { SceneObject::Create("Bare").Add<AgreementPopup>(); },
       engine::LogType::Error,
       "BRIDGE: [/Bare] AgreementPopup: agreementPanel, agreeButton and declineButton must all be set"},
      {"no panel to hide", Platform::Android, [] { SceneObject::Create("Bare").Add<AgreementPopup>(); },
       engine::LogType::Error, "BRIDGE: [/Bare] AgreementPopup: agreementPanel is not set"},
      {"no site", Platform::Windows,
       [] {
         // Erased from the running settings, since On has already filled the site in for every
         // scene.
         engine::Application::MutableSettings().switches.erase("agreementSite");
         SceneObject::Create("Pages").Add<Agreement>().ShowPrivacy();
       },
       engine::LogType::Error,
       "BRIDGE: [Agreement] no page address: the run setting \"agreementSite\" is not set"},
      {"a consent value that is not a number", Platform::Windows,
       [] {
         // This popup has no references either, so the scene can log more than the refused value.
         // That does not disturb the check, which counts only lines with the expected text and
         // type.
         SceneObject& bare = SceneObject::Create("Bare");
         bare.Add<AgreementPopup>();
         bare.SendMessage("SdkSetUserAgreed", "x");
       },
       engine::LogType::Exception,
       "BRIDGE: [AgreementPopup] the consent value \"x\" is not a decimal integer within 32 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestScene scene(On(c.platform));
    c.act();
    // The step gives the components added by the case their first frame, where unset references
    // are reported. On Android no button is bound, so only the panel is named there.
    scene.Step();
    EXPECT_EQ(scene.Logs().Count(c.expected, c.type), 1);
  }
}

}  // namespace
