// Bundles whose asset list and archive disagree, and what unloading a bundle
// leaves: archives written entry by entry, so that the list can name assets
// the archive lacks or come in the wrong place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/Bundle.h"
#include "platform/assets/Template.h"
#include "platform/assets/Zip.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TempDir.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::AssetKind;
using engine::Bundle;
using engine::FormatError;

constexpr const char* kTemplate = R"({"name": "panel", "children": [{"name": "Loading"}]})";

// The bytes of a zip archive holding `entries` in order.
std::vector<std::uint8_t> Archive(const engine::ZipEntries& entries) {
  testing_support::TempDir dir;
  engine::WriteZipFile(dir.Path() / "x.orbel", entries);
  const std::string bytes = testing_support::ReadFile(dir.Path() / "x.orbel");
  return {bytes.begin(), bytes.end()};
}

// The message of the FormatError that `run` throws ("" when it throws none).
template <class F>
std::string FormatErrorOf(F run) {
  try {
    run();
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

TEST(BundleIndexTest, AListThatDisagreesWithTheArchiveGivesAnErrorNamingTheBundleAndTheEntry) {
  const std::string panelAndStrings =
      R"({"assets": [{"name": "panel", "kind": "template"}, {"name": "strings", "kind": "text"}]})";
  struct Case {
    const char* what;
    engine::ZipEntries entries;
    bool readAll;  // the first template loads; reading every asset fails
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the first listed asset missing", {{"bundle.json", R"({"assets": [{"name": "panel", "kind": "template"}]})"}},
       false, "has no entry \"assets/panel\""},
      {"a later listed asset missing", {{"bundle.json", panelAndStrings}, {"assets/panel", kTemplate}}, true,
       "has no entry \"assets/strings\""},
      {"the list not first", {{"assets/panel", kTemplate}, {"bundle.json", panelAndStrings}}, false,
       "its first entry is not \"bundle.json\""},
      {"an unknown kind", {{"bundle.json", R"({"assets": [{"name": "panel", "kind": "picture"}]})"}}, false,
       "unknown asset kind \"picture\""},
      {"a list that is not JSON", {{"bundle.json", "{"}}, false, "bad asset list"},
      {"no assets", {{"bundle.json", R"({"assets": []})"}}, false, "holds no asset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> bytes = Archive(c.entries);
    const std::string message = FormatErrorOf([&] {
      auto bundle = Bundle::FromBytes(bytes, "x.orbel");
      bundle->LoadFirstTemplate();
      if (c.readAll) bundle->ReadAllAssets();
    });
    EXPECT_NE(message.find("[x.orbel]"), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(BundleIndexTest, ReleasingABundleKeepsWhatWasMadeFromIt) {
  testing_support::TestScene scene;
  auto bundle = Bundle::FromBytes(engine::PackBundle({{"panel", AssetKind::Template, kTemplate},
                                                      {"strings", AssetKind::Text, "hello"}}),
                                  "x.orbel");
  EXPECT_NO_THROW(bundle->ReadAllAssets());
  engine::SceneObject& panel = engine::Spawn(bundle->LoadFirstTemplate());
  bundle->Release();
  EXPECT_FALSE(bundle->IsLoaded());
  EXPECT_EQ(bundle->Assets().size(), 2u) << "the list stays readable";
  EXPECT_THROW(bundle->LoadFirstTemplate(), engine::StateError);
  scene.Step();
  EXPECT_EQ(engine::SceneObject::Find("panel"), &panel);
  EXPECT_NE(panel.GetTransform().Find("Loading"), nullptr);
}

}  // namespace
