// Bundles whose asset list and archive disagree, and what unloading a bundle
// leaves: archives written entry by entry, so that the list can name assets
// the archive lacks or come in the wrong place.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Rewrites the size that the archive's central directory states for `entry`
// (what the reader is told before it reads), leaving the entry's data as it is.
void StateSize(std::vector<std::uint8_t>& bytes, const std::string& entry, std::uint32_t size) {
  constexpr std::uint8_t kCentralHeader[] = {'P', 'K', 1, 2};
  for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (std::memcmp(bytes.data() + at, kCentralHeader, 4) != 0) continue;
    const std::size_t nameBytes = bytes[at + 28] | (bytes[at + 29] << 8);
    if (std::string(bytes.begin() + at + 46, bytes.begin() + at + 46 + nameBytes) != entry) continue;
    for (int i = 0; i < 4; ++i) bytes[at + 24 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return;
  }
  FAIL() << "no central directory entry " << entry;
}

// This process's peak resident size, in MiB.
double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

TEST(BundleIndexTest, AnEntryThatOverstatesItsSizeIsRefusedWithoutHoldingThatSize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: its peak is this read's
  std::vector<std::uint8_t> bytes = engine::PackBundle({{"panel", AssetKind::Template, kTemplate}});
  StateSize(bytes, "assets/panel", 1000u << 20);  // within the reader's limit of 1 GiB
  EXPECT_EXIT(
      {
        const double before = PeakMiB();
        const std::string message = FormatErrorOf([&] { Bundle::FromBytes(bytes, "x.orbel")->LoadFirstTemplate(); });
        const double grown = PeakMiB() - before;
        std::fprintf(stderr, "%s; the peak grew by %.0f MiB\n", message.c_str(), grown);
        std::exit(message.find("entry \"assets/panel\" is damaged") != std::string::npos && grown < 64 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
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
