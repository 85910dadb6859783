// Bundles and object templates.
#include <gtest/gtest.h>

#include "platform/assets/Bundle.h"
#include "platform/assets/Template.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::AssetKind;
using engine::Bundle;
using engine::FormatError;

// The tree has a path of two steps ("Loading/Text"), a component field to read back and a child
// stored as inactive, which is what the spawning test below looks up.
const char* kPanel = R"({"name": "launcherui", "children": [
  {"name": "Loading", "children": [{"name": "Text", "components": [{"type": "Text", "fields": {"text": "hi"}}]}]},
  {"name": "QuitAlert", "active": false}]})";

// The template must stay first, since LoadFirstTemplate is called on this bundle and expects a
// template there; the text asset after it serves the wrong-kind case.
std::vector<std::uint8_t> SampleBundle() {
  return engine::PackBundle({{"launcherui", AssetKind::Template, kPanel}, {"main.lua", AssetKind::Text, "return 1"}});
}

TEST(BundleTest, PacksAndReadsAssetsInOrder) {
  auto bundle = Bundle::FromBytes(SampleBundle(), "launcherui.orbel");
  ASSERT_EQ(bundle->Assets().size(), 2u);
  EXPECT_EQ(bundle->Assets()[0].name, "launcherui");
  EXPECT_EQ(bundle->LoadText("main.lua").text, "return 1");
  EXPECT_EQ(bundle->LoadFirstTemplate()->Get("name")->AsString(), "launcherui");
  // Release comes last because loads after it throw, even for "main.lua", which loaded a few lines
  // above.
  bundle->Release();
  EXPECT_THROW(bundle->LoadText("main.lua"), engine::StateError);
}

TEST(BundleTest, BadBundlesAndAssetsGiveClearErrors) {
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  };
  std::vector<std::uint8_t> cut = SampleBundle();
  // Half the bytes keep a valid start but lose the end, where a zip archive holds its central
  // directory.
  cut.resize(cut.size() / 2);
  const std::vector<Case> cases = {
      {"not a zip", [] { Bundle::FromBytes({'n', 'o', 'p', 'e'}, "x.orbel"); }, "not a bundle"},
      {"cut short", [&] { Bundle::FromBytes(cut, "x.orbel"); }, "x.orbel"},
      {"missing asset", [] { Bundle::FromBytes(SampleBundle(), "x.orbel")->LoadText("other.lua"); }, "no asset \"other.lua\""},
      {"wrong kind", [] { Bundle::FromBytes(SampleBundle(), "x.orbel")->LoadTemplate("main.lua"); }, "template expected, got text"},
      {"first asset not a template",
       [] {
         Bundle::FromBytes(engine::PackBundle({{"main.lua", AssetKind::Text, "x"}}), "x.orbel")->LoadFirstTemplate();
       },
       "template expected"},
      {"template not JSON",
       [] {
         Bundle::FromBytes(engine::PackBundle({{"ui", AssetKind::Template, "{"}}), "x.orbel")->LoadFirstTemplate();
       },
       "template \"ui\""},
  };
  for (const Case& c : cases) {
    // An exception other than FormatError is not caught here, so it ends the test and the
    // remaining cases do not run.
    try {
      c.run();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(TemplateTest, InstantiatesWholeTreesAndLeavesNothingOfABadOne) {
  testing_support::TestScene scene;
  // Must come before the spawn: the template names the type "Text", and a name that is not
  // registered is a FormatError, as "NoSuchType" shows below.
  engine::RegisterUiComponents();
  engine::SceneObject& ui = engine::Spawn(engine::json::Parse(kPanel));
  EXPECT_EQ(engine::SceneObject::Find("launcherui"), &ui);
  engine::SceneObject* text = ui.GetTransform().Find("Loading/Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Get<engine::Text>()->text, "hi");
  EXPECT_FALSE(ui.GetTransform().Find("QuitAlert")->IsSelfActive());

  // Counted after the good tree is in place, so the comparison at the end holds only if both
  // failed spawns left no root behind.
  const std::size_t roots = scene.GetEngine().GetScene().RootCount();
  // The unknown type sits on a child, so the parent "broken" has to disappear along with it.
  const char* bad = R"({"name": "broken", "children": [{"name": "a", "components": [{"type": "NoSuchType"}]}]})";
  EXPECT_THROW(engine::Spawn(engine::json::Parse(bad)), FormatError);
  const char* badField = R"({"name": "broken", "components": [{"type": "Text", "fields": {"text": 5}}]})";
  EXPECT_THROW(engine::Spawn(engine::json::Parse(badField)), FormatError);
  EXPECT_EQ(scene.GetEngine().GetScene().RootCount(), roots);
  EXPECT_EQ(engine::SceneObject::Find("broken"), nullptr);
}

}  // namespace
