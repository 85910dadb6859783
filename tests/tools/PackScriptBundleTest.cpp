// PackScriptBundle: the script bundle opens as a bundle, its assets are named
// and ordered as the Lua host looks them up, and each text deciphers back to
// its module's source.
#include "tools/Release.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/assets/Bundle.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Des.h"
#include "platform/engine/Errors.h"
#include "tests/testing/TempDir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Eight bytes, as DES requires; used as both key and IV.
constexpr std::string_view kKey = "Te5tK3y!";

// The source that the asset `name` of `bundle` deciphers to.
std::string Decipher(const engine::Bundle& bundle, const std::string& name) {
  // Undoes the packing in reverse order, Base64 first and then DES-CBC. The exception names the
  // asset that failed.
  const auto cipher = engine::crypto::Base64Decode(bundle.LoadText(name).text);
  if (!cipher) throw std::runtime_error(name + " is not Base64");
  return engine::crypto::DesCbcDecrypt(*cipher, kKey, kKey);
}

std::shared_ptr<engine::Bundle> Pack(const TempDir& dir) {
  // Reopening the packed bytes makes the tests check what a reader of the bundle gets, not the
  // packer's inputs.
  return engine::Bundle::FromBytes(release::PackScriptBundle(dir.Path(), kKey), "luasrc.orbel");
}

TEST(PackScriptBundle, DeciphersBackToEachSource) {
  TempDir dir;
  // The UTF-8 byte order mark, which packing must keep like any other bytes.
  const std::string bom = "\xef\xbb\xbf";
  WriteFile(dir.File("main.lua"), "print('main ran')\nrequire('ui/login')\n");
  WriteFile(dir.File("ui/login.lua"), bom + "return { title = '登录' }\n");
  // An empty source must still become an asset and decipher to an empty text.
  WriteFile(dir.File("empty.lua"), "");
  const auto bundle = Pack(dir);
  EXPECT_EQ(Decipher(*bundle, "main.lua"), "print('main ran')\nrequire('ui/login')\n");
  EXPECT_EQ(Decipher(*bundle, "login.lua"), bom + "return { title = '登录' }\n");  // the host drops the mark
  EXPECT_EQ(Decipher(*bundle, "empty.lua"), "");
}

TEST(PackScriptBundle, PutsMainFirstThenTheOthersByName) {
  TempDir dir;
  // Ordering by full path would put a/mid.lua before alpha.lua and b/zeta.lua before ui.login.lua,
  // so the expected list holds only if file names decide.
  for (const char* file : {"b/zeta.lua", "alpha.lua", "main.lua", "a/mid.lua", "ui.login.lua"}) {
    WriteFile(dir.File(file), "-- " + std::string(file));
  }
  WriteFile(dir.File("notes.txt"), "not a module");
  // Its extension is ".meta", although the name contains ".lua".
  WriteFile(dir.File("main.lua.meta"), "not a module");
  const auto bundle = Pack(dir);
  std::vector<std::string> names;
  for (const auto& asset : bundle->Assets()) {
    EXPECT_EQ(asset.kind, engine::AssetKind::Text) << asset.name;
    names.push_back(asset.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"main.lua", "alpha.lua", "mid.lua", "ui.login.lua", "zeta.lua"}));
}

TEST(PackScriptBundle, PacksAFolderWithoutMain) {
  TempDir dir;
  // main.lua is optional; without it the sorted modules are the whole bundle.
  WriteFile(dir.File("lib/util.lua"), "return 1");
  const auto bundle = Pack(dir);
  ASSERT_EQ(bundle->Assets().size(), 1u);
  EXPECT_EQ(Decipher(*bundle, "util.lua"), "return 1");
}

TEST(PackScriptBundle, RefusesTwoModulesOfOneName) {
  TempDir dir;
  WriteFile(dir.File("login.lua"), "return 1");
  WriteFile(dir.File("ui/login.lua"), "return 2");
  try {
    release::PackScriptBundle(dir.Path(), kKey);
    // Reached only when no exception was thrown.
    FAIL() << "two login.lua packed";
  } catch (const std::runtime_error& e) {
    // Matches the fixed part of the message, since the paths after it change with each temporary
    // folder.
    EXPECT_NE(std::string(e.what()).find("two script modules named login.lua"), std::string::npos) << e.what();
  }
}

TEST(PackScriptBundle, RefusesAKeyThatIsNot8BytesAndAMissingFolder) {
  TempDir dir;
  WriteFile(dir.File("main.lua"), "print(1)");
  // Seven bytes, one short of a DES key.
  EXPECT_THROW(release::PackScriptBundle(dir.Path(), "seven77"), engine::ArgumentError);
  // The key is valid here, so the missing folder is what must throw.
  EXPECT_THROW(release::PackScriptBundle(dir.Path() / "missing", kKey), std::runtime_error);
}

}  // namespace
