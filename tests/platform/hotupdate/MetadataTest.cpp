// Supplementing metadata from the system modules' bytes: the runtime's own
// files accepted in both modes, every refusal with its code, repeats, names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/hotupdate/Metadata.h"
#include "platform/hotupdate/SystemModules.h"
#include "tests/testing/TempDir.h"

namespace {

using engine::hotupdate::SupplementMetadata;
using engine::hotupdate::SupplementMode;
using engine::hotupdate::SupplementResult;
using engine::hotupdate::SystemModuleBytes;
using engine::hotupdate::SystemModuleNames;

using Bytes = std::vector<std::uint8_t>;

// A system module file's header as the format describes it, then `rest`.
Bytes Header(std::uint16_t version, const std::string& name, std::size_t nameLength, const std::string& rest = "") {
  Bytes bytes(std::begin(engine::hotupdate::kSystemModuleMagic), std::end(engine::hotupdate::kSystemModuleMagic));
  for (const std::size_t value : {std::size_t{version}, nameLength}) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

Bytes Appended(Bytes bytes, const std::string& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

TEST(SupplementMetadataTest, TheRuntimesOwnSystemModulesAreSupplementedInEitherMode) {
  EXPECT_THAT(SystemModuleNames(), testing::ElementsAre("startshell.core.dll", "startshell.system.dll",
                                                        "startshell.system.extensions.dll"));
  for (const std::string& name : SystemModuleNames()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SupplementMetadata(SystemModuleBytes(name), SupplementMode::Superset), SupplementResult::Ok);
    EXPECT_EQ(SupplementMetadata(SystemModuleBytes(name), SupplementMode::Strict), SupplementResult::Ok);
  }
  EXPECT_EQ(static_cast<int>(SupplementMode::Superset), 1);
}

struct RefusedCase {
  std::string what;
  Bytes bytes;
  SupplementMode mode;
  SupplementResult result;
};

TEST(SupplementMetadataTest, RefusedBytesAnswerTheirCode) {
  const std::string core = "startshell.core.dll";
  const Bytes genuine = SystemModuleBytes(core);
  const std::vector<RefusedCase> cases = {
      {"mode 7", genuine, static_cast<SupplementMode>(7), SupplementResult::UnsupportedMode},
      {"empty", {}, SupplementMode::Superset, SupplementResult::NotAModule},
      {"garbage", Bytes(64, 'x'), SupplementMode::Superset, SupplementResult::NotAModule},
      {"magic only", Bytes(genuine.begin(), genuine.begin() + 8), SupplementMode::Superset,
       SupplementResult::NotAModule},
      {"empty name", Header(1, "", 0, "metadata"), SupplementMode::Superset, SupplementResult::NotAModule},
      {"name past the end", Header(1, core, 200), SupplementMode::Superset, SupplementResult::NotAModule},
      {"version 2", Header(2, core, core.size()), SupplementMode::Superset, SupplementResult::UnsupportedVersion},
      {"unknown name", Header(1, "startshell.other.dll", 20), SupplementMode::Superset,
       SupplementResult::UnknownModule},
      {"strict, other metadata", Appended(genuine, "more"), SupplementMode::Strict,
       SupplementResult::ContentMismatch},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SupplementMetadata(c.bytes, c.mode), c.result);
  }
}

TEST(SupplementMetadataTest, ARepeatFromTheSameBytesIsOkFromOtherBytesRefused) {
  const Bytes genuine = SystemModuleBytes("startshell.system.dll");
  EXPECT_EQ(SupplementMetadata(genuine, SupplementMode::Superset), SupplementResult::Ok);
  EXPECT_EQ(SupplementMetadata(genuine, SupplementMode::Superset), SupplementResult::Ok);
  EXPECT_EQ(SupplementMetadata(Appended(genuine, "more"), SupplementMode::Superset),
            SupplementResult::AlreadySupplemented);
  EXPECT_EQ(SupplementMetadata(genuine, SupplementMode::Superset), SupplementResult::Ok);
}

TEST(SupplementMetadataTest, ModesAndResultsAreNamed) {
  using engine::hotupdate::ToString;
  EXPECT_EQ(ToString(SupplementMode::Strict), "Strict");
  EXPECT_EQ(ToString(SupplementMode::Superset), "Superset");
  EXPECT_EQ(ToString(static_cast<SupplementMode>(7)), "SupplementMode(7)");
  const std::vector<std::pair<SupplementResult, std::string>> results = {
      {SupplementResult::Ok, "Ok"},
      {SupplementResult::UnsupportedMode, "UnsupportedMode"},
      {SupplementResult::NotAModule, "NotAModule"},
      {SupplementResult::UnsupportedVersion, "UnsupportedVersion"},
      {SupplementResult::UnknownModule, "UnknownModule"},
      {SupplementResult::ContentMismatch, "ContentMismatch"},
      {SupplementResult::AlreadySupplemented, "AlreadySupplemented"},
      {static_cast<SupplementResult>(-1), "SupplementResult(-1)"},
  };
  for (const auto& [result, name] : results) EXPECT_EQ(ToString(result), name);
  EXPECT_EQ(static_cast<int>(SupplementResult::Ok), 0);
}

TEST(SystemModulesTest, EachFileIsWrittenUnderItsNameWithItsBytes) {
  const testing_support::TempDir folder;
  const auto written = engine::hotupdate::WriteSystemModuleFiles(folder.Path() / "BundleDB");
  ASSERT_EQ(written.size(), SystemModuleNames().size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i], folder.Path() / "BundleDB" / (SystemModuleNames()[i] + ".bytes"));
    const std::string content = testing_support::ReadFile(written[i]);
    EXPECT_EQ(Bytes(content.begin(), content.end()), SystemModuleBytes(SystemModuleNames()[i]));
  }
  EXPECT_THROW(SystemModuleBytes("startshell.other.dll"), engine::ArgumentError);
}

}  // namespace
