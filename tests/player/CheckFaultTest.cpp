// The check's failures, each run through the player on the virtual clock
// against the sample release on a loopback CDN: the state reached, the retry
// time, the error line and the error log; then the retries, which alternate
// between the domain and the IP form and give up from the twelfth in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/player/CheckRun.h"

namespace {

using check_run::CheckRun;
using check_run::kEmptyManifest;
using check_run::kManifestPath;
using check_run::kVersionPath;
using check_run::LauncherMain;
using check_run::SampleSite;
namespace fs = std::filesystem;
using engine::LogType;
using Launcher::LoadState;
using testing_support::Fault;

// How the error line ends after its fixed text.
enum class Tail {
  None,          // nothing: the line is exactly the text
  RequestError,  // the failed request's error, not empty
  ParseMessage,  // the parse failure's message, not empty and also logged
};

struct ExpectedLog {
  LogType type;
  std::string start;  // the message begins with this
};

struct FaultRow {
  const char* name;
  void (*arrange)(SampleSite&);
  LoadState outcome;    // the error state reached, or Finished when the check goes on
  double retrySeconds;  // for an error state
  std::string line;     // the error line's fixed text ("{cdn}" stands for the CDN's base URL); "" none
  Tail tail;
  std::vector<ExpectedLog> logs;  // further lines; with the error line, every error-level line logged
  bool resumable = false;         // resumable downloads instead of the engine's
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

std::string WithBase(std::string text, const std::string& base) {
  if (const auto at = text.find("{cdn}"); at != std::string::npos) text.replace(at, 5, base);
  return text;
}

const std::string kPackagedReadFailed = "更新失败: [加载 app中 PackageDataPath/LauncherConfig.json 失败!] Error:";
const std::string kPackagedParseFailed =
    "更新失败: [读取 app中 PackageDataPath/LauncherConfig.json的内容失败!] Error: Exception:";
const std::string kRemoteReadFailed = "Read Config33 [加载 资源服务器中qh.json 失败!] Error:";
const std::string kRemoteParseFailed = "Read Config22 [读取 资源服务器中qh.json的内容失败!] Error: Exception:";
const ExpectedLog kManifestParseErrors[] = {{LogType::Error, "InitWithString Error: jsonStr="},
                                            {LogType::Error, "InitWithString exp="}};

void ServeOnConfig(SampleSite& s, std::string body) { s.cdn.SetFault("/qh.json", Fault::Serve(std::move(body))); }

// The server's data the check cannot use: a failed read of the server manifest, with the reason.
const std::string kServerManifestUnusable = "LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.] Exception:";
const std::string kLocalManifestMissing = "LoadLocalFilesIni [加载 本地存储目录中的files.ini 失败!] Error:";

// A manifest text of version 2 with one entry, `entry` being its members.
std::string OneEntryManifest(const std::string& entry, const std::string& size = "1") {
  return "{'Size':" + size + ",'VerNum':2,'Files':[{" + entry + "}]}";
}
const std::string kSign = "'SI':'0123456789abcdef0123456789abcdef'";
void ServeManifest(SampleSite& s, const std::string& text) { s.cdn.SetFault(kManifestPath, Fault::Serve(text)); }

const FaultRow kRows[] = {
    {"PackagedConfigMissing", [](SampleSite& s) { s.WritePackage(std::nullopt, kEmptyManifest); },
     LoadState::LoadConfigError, 0.5, kPackagedReadFailed, Tail::RequestError, {}},
    {"PackagedConfigNotJson", [](SampleSite& s) { s.WritePackage("CDN_URL = nowhere", kEmptyManifest); },
     LoadState::LoadConfigError, 0.5, kPackagedParseFailed, Tail::ParseMessage, {}},
    {"PackagedConfigLacksItsKey",
     [](SampleSite& s) { s.WritePackage("{\"CDN_IP\": \"" + s.ConfigUrl() + "\"}", kEmptyManifest); },
     LoadState::LoadConfigError, 0.5, kPackagedParseFailed, Tail::ParseMessage, {}},
    {"RemoteConfigHttpError", [](SampleSite& s) { s.cdn.SetFault("/qh.json", Fault::Http(404)); },
     LoadState::LoadConfigError, 2, kRemoteReadFailed, Tail::RequestError, {}},
    {"RemoteConfigClosedPort",
     [](SampleSite& s) {
       std::string closed;
       {
         testing_support::TempDir nothing;
         closed = testing_support::LoopbackCdn(nothing.Path()).BaseUrl() + "/qh.json";
       }
       s.WritePackage(SampleSite::LauncherConfig(closed, closed), kEmptyManifest);
     },
     LoadState::LoadConfigError, 2, kRemoteReadFailed, Tail::RequestError, {}},
    {"RemoteConfigNotJson", [](SampleSite& s) { ServeOnConfig(s, "<html>moved</html>"); },
     LoadState::LoadConfigError, 2, kRemoteParseFailed, Tail::ParseMessage, {}},
    {"RemoteConfigWithoutCdn", [](SampleSite& s) { ServeOnConfig(s, "{\"and\": \"https://store.example.com/a\"}"); },
     LoadState::LoadConfigError, 2, kRemoteParseFailed, Tail::ParseMessage, {}},
    {"RemoteConfigWithoutAnd",
     [](SampleSite& s) { ServeOnConfig(s, "{\"cdn\": \"" + s.cdn.BaseUrl() + "/\"}"); },
     LoadState::LoadConfigError, 2, kRemoteParseFailed, Tail::ParseMessage, {}},
    {"ServerManifestMissing", [](SampleSite& s) { s.cdn.SetFault(kManifestPath, Fault::Http(404)); },
     LoadState::LoadServerFilesIniError, 2,
     "LoadServerFilesIniError 22 [加载资源服务器/files.ini 失败!] => file [{cdn}/AssetsBundles/android/files.ini]  error:",
     Tail::RequestError, {}},
    {"ServerManifestEmpty", [](SampleSite& s) { s.cdn.SetFault(kManifestPath, Fault::Serve("")); },
     LoadState::LoadServerFilesIniError, 2, "LoadServerFilesIniError 00. [读取 资源服务器中的 files.ini 内容失败. 内容为空!!]",
     Tail::None, {}},
    {"ServerManifestMalformed", [](SampleSite& s) { s.cdn.SetFault(kManifestPath, Fault::Serve("{'Files': [")); },
     LoadState::LoadServerFilesIniError, 2, "LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.]",
     Tail::None, {kManifestParseErrors[0], kManifestParseErrors[1]}},
    {"ServerEntryNameIsANumber",
     [](SampleSite& s) { ServeManifest(s, OneEntryManifest("'NM':5,'SD':'/'," + kSign + ",'ST':0,'SZ':1")); },
     LoadState::LoadServerFilesIniError, 2, kServerManifestUnusable, Tail::ParseMessage, {}},
    {"ServerEntryWithoutSign", [](SampleSite& s) { ServeManifest(s, OneEntryManifest("'NM':'a','SD':'/','ST':0,'SZ':1")); },
     LoadState::LoadServerFilesIniError, 2, kServerManifestUnusable, Tail::ParseMessage, {}},
    {"ServerEntrySizeIsNotAWholeNumber",
     [](SampleSite& s) { ServeManifest(s, OneEntryManifest("'NM':'a','SD':'/'," + kSign + ",'ST':0,'SZ':1.5")); },
     LoadState::LoadServerFilesIniError, 2, kServerManifestUnusable, Tail::ParseMessage, {}},
    {"ServerManifestSizeIsNotAWholeNumber",
     [](SampleSite& s) { ServeManifest(s, OneEntryManifest("'NM':'a','SD':'/'," + kSign + ",'ST':0,'SZ':1", "'big'")); },
     LoadState::LoadServerFilesIniError, 2, kServerManifestUnusable, Tail::ParseMessage, {}},
    {"ServerEntryNameLeavesTheStore",
     [](SampleSite& s) { ServeManifest(s, OneEntryManifest("'NM':'../../evil.txt','SD':'/'," + kSign + ",'ST':0,'SZ':1")); },
     LoadState::LoadServerFilesIniError, 2, kServerManifestUnusable, Tail::ParseMessage, {}},
    {"ServerEntryNameLeavesTheStoreResumable",
     [](SampleSite& s) { ServeManifest(s, OneEntryManifest("'NM':'../../evil.txt','SD':'/'," + kSign + ",'ST':0,'SZ':1")); },
     LoadState::LoadServerFilesIniError, 2, kServerManifestUnusable, Tail::ParseMessage, {}, true},
    {"VersionFileNotAnObject", [](SampleSite& s) { s.cdn.SetFault(kVersionPath, Fault::Serve("[1,2]")); },
     LoadState::Finished, 0, "", Tail::None,
     {{LogType::Error, " [读取 资源服务器中的 gameversion.ini 内容失败!] Error:"},
      {LogType::Error, " [ gameversion.ini ]= [1,2]"}}},
    {"LocalManifestListsANameTwice",
     [](SampleSite& s) {
       s.WriteStoreFile("files.ini", "{'Size':2,'VerNum':0,'Files':[{'NM':'readme.txt','SD':'/'," + kSign +
                                         ",'ST':0,'SZ':1},{'NM':'readme.txt','SD':'/old/'," + kSign + ",'ST':0,'SZ':1}]}");
     },
     LoadState::Finished, 0, kLocalManifestMissing, Tail::RequestError, {}},
    {"LocalManifestSizeIsAWholeReal", [](SampleSite& s) { s.WriteStoreFile("files.ini", "{'Size':2.048e3,'VerNum':0,'Files':[]}"); },
     LoadState::Finished, 0, "", Tail::None, {}},
    {"LocalManifestSizeIsNotANumber", [](SampleSite& s) { s.WriteStoreFile("files.ini", "{'Size':'big','VerNum':0,'Files':[]}"); },
     LoadState::Finished, 0, "", Tail::None, {{LogType::Error, "files.ini: \"Size\" is \"big\""}}},
    {"VersionFileMissing", [](SampleSite& s) { s.cdn.SetFault(kVersionPath, Fault::Http(404)); },
     LoadState::Finished, 0, "", Tail::None, {{LogType::Error, " [加载 资源服务器中的 gameversion.ini 失败!] Error:"}}},
    {"VersionFileMalformed", [](SampleSite& s) { s.cdn.SetFault(kVersionPath, Fault::Serve("VerNum=2")); },
     LoadState::Finished, 0, "", Tail::None,
     {{LogType::Error, " [读取 资源服务器中的 gameversion.ini 内容失败!] Error:"},
      {LogType::Error, " [ gameversion.ini ]= VerNum=2"}}},
    {"LocalManifestMissing", [](SampleSite& s) { fs::remove(s.Store() / "files.ini"); }, LoadState::Finished, 0,
     "LoadLocalFilesIni [加载 本地存储目录中的files.ini 失败!] Error:", Tail::RequestError, {}},
    {"LocalManifestMalformed", [](SampleSite& s) { s.WriteStoreFile("files.ini", "{'Files': ["); },
     LoadState::Finished, 0, "", Tail::None, {kManifestParseErrors[0], kManifestParseErrors[1]}},
    {"PackagedManifestMissing",
     [](SampleSite& s) { s.WritePackage(SampleSite::LauncherConfig(s.ConfigUrl(), s.ConfigUrl()), std::nullopt); },
     LoadState::Finished, 0, "", Tail::None,
     {{LogType::Log, "======Load PackFile FileIni Infor Finished. [加载 包内的files.ini 失败!]."}}},
    {"PackagedManifestMalformed",
     [](SampleSite& s) { s.WritePackage(SampleSite::LauncherConfig(s.ConfigUrl(), s.ConfigUrl()), "{'Files': ["); },
     LoadState::Finished, 0, "", Tail::None, {kManifestParseErrors[0], kManifestParseErrors[1]}},
};

class CheckFaultTest : public ::testing::TestWithParam<FaultRow> {
 protected:
  // Every row starts from a store with an empty local manifest, so that only
  // the row's own fault is logged.
  void SetUp() override { site_.WriteStoreFile("files.ini", kEmptyManifest); }

  SampleSite site_;
};

TEST_P(CheckFaultTest, ReachesItsStateWithItsRetryTimeAndErrorLine) {
  const FaultRow& row = GetParam();
  row.arrange(site_);
  CheckRun run(site_, engine::Platform::Android, row.resumable);
  const bool errorState = CheckRun::IsErrorState(row.outcome);
  ASSERT_TRUE(run.StepUntilState(row.outcome, 30)) << "state " << Launcher::ToString(run.State()) << "\n"
                                                   << run.logs.Dump();

  // The error line, on the loading screen and in the error log.
  const std::string fixed = WithBase(row.line, site_.cdn.BaseUrl());
  std::string line;
  if (!fixed.empty()) {
    ASSERT_FALSE(run.errorLines.empty()) << run.logs.Dump();
    line = run.errorLines.front();
    ASSERT_EQ(line.substr(0, fixed.size()), fixed) << line;
    const std::string tail = line.substr(fixed.size());
    EXPECT_EQ(tail.empty(), row.tail == Tail::None) << line;
    if (row.tail == Tail::ParseMessage) {
      EXPECT_GE(run.logs.Count(tail, LogType::Log), 1) << run.logs.Dump();
    }
    if (errorState) {
      EXPECT_EQ(run.ErrorLine(), line);
    }
  } else {
    EXPECT_EQ(run.errorLines, std::vector<std::string>{}) << run.logs.Dump();
  }
  int expectedErrors = fixed.empty() ? 0 : 1;
  for (const ExpectedLog& log : row.logs) {
    int found = 0;
    for (const auto& entry : run.logs.Entries()) {
      found += entry.type == log.type && entry.message.starts_with(log.start);
    }
    EXPECT_EQ(found, 1) << log.start << "\n" << run.logs.Dump();
    expectedErrors += log.type == LogType::Error ? 1 : 0;
  }
  EXPECT_EQ(run.logs.CountOfType(LogType::Error), expectedErrors) << run.logs.Dump();
  if (!fixed.empty()) {
    EXPECT_EQ(run.logs.Count(line, LogType::Error), 1) << run.logs.Dump();
  }
  EXPECT_EQ(run.logs.CountOfType(LogType::Exception), 0) << run.logs.Dump();

  if (!errorState) {
    // The check went on past the fault: the whole release was downloaded.
    EXPECT_EQ(run.errorEntries, std::vector<double>{}) << run.logs.Dump();
    EXPECT_EQ(run.GetPlayer().Report().files, static_cast<int>(site_.ReleaseFiles().size())) << run.logs.Dump();
    return;
  }
  if (row.retrySeconds == 0.5) {
    EXPECT_EQ(site_.cdn.Requests("/qh.json"), 0) << "a failed packaged configuration must not reach the server";
  }
  ASSERT_TRUE(run.StepUntil([&] { return !run.retries.empty(); }, row.retrySeconds + 1)) << run.logs.Dump();
  ASSERT_EQ(run.errorEntries.size(), 1u);
  EXPECT_EQ(run.retries.front() - run.errorEntries.front(), row.retrySeconds);
}

INSTANTIATE_TEST_SUITE_P(Faults, CheckFaultTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow>& row) { return row.param.name; });

// The version file is asked for again, at the server manifest's retry, only
// while it has not given both numbers: a malformed one counts as both 0.
struct VersionFileRow {
  const char* name;
  Fault fault;
  int requestsByTheRetry;
};

void PrintTo(const VersionFileRow& row, std::ostream* os) { *os << row.name; }

class VersionFileTest : public ::testing::TestWithParam<VersionFileRow> {};

TEST_P(VersionFileTest, IsAskedForAgainOnlyWhileANumberIsMissing) {
  SampleSite site;
  site.cdn.SetFault(kVersionPath, GetParam().fault);
  site.cdn.SetFault(kManifestPath, Fault::Http(404));
  CheckRun run(site);
  ASSERT_TRUE(run.StepUntil([&] { return run.errorEntries.size() == 2; }, 30)) << run.logs.Dump();
  EXPECT_EQ(site.cdn.Requests(kManifestPath), 2);
  EXPECT_EQ(site.cdn.Requests(kVersionPath), GetParam().requestsByTheRetry);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionFileTest,
    ::testing::Values(VersionFileRow{"Missing", Fault::Http(404), 2},
                      VersionFileRow{"Malformed", Fault::Serve("{\"VerNum\": \"one\"}"), 1},
                      VersionFileRow{"NotAnObject", Fault::Serve("[1,2]"), 1},
                      VersionFileRow{"DigitStrings",
                                     Fault::Serve("{\"VerNum\": \"1\", \"LauncherVerNum\": \"3000\"}"), 1},
                      VersionFileRow{"WithoutLauncherVersion", Fault::Serve("{\"VerNum\": 1}"), 2},
                      VersionFileRow{"Whole", Fault{}, 1}),
    [](const ::testing::TestParamInfo<VersionFileRow>& row) { return row.param.name; });

// Failing retries in a row: which server each attempt reached (the domain
// form "D" or the IP form "I"), and how the run goes on after the twelfth.
struct RetryRow {
  const char* name;
  bool configFails;  // the remote configuration fails, else the server manifest
  engine::Platform platform;
  std::string attempts;  // the servers of the attempts, in order
  bool skipped;          // the update was skipped after the last attempt
};

void PrintTo(const RetryRow& row, std::ostream* os) { *os << row.name; }

class RetryTest : public ::testing::TestWithParam<RetryRow> {};

TEST_P(RetryTest, AlternateDomainAndIpAndGiveUpFromTheTwelfth) {
  const RetryRow& row = GetParam();
  SampleSite site;  // its CDN is the domain form
  testing_support::LoopbackCdn ipCdn(site.CdnRoot());
  const std::string path = row.configFails ? "/qh.json" : kManifestPath;
  site.cdn.SetFault(path, Fault::Http(404));
  ipCdn.SetFault(path, Fault::Http(404));
  if (row.configFails) {
    site.WritePackage(SampleSite::LauncherConfig(site.ConfigUrl(), ipCdn.BaseUrl() + "/qh.json"), kEmptyManifest);
  } else {
    testing_support::WriteFile(site.CdnRoot() / "qh.json",
                               "{\"cdn\": \"" + site.cdn.BaseUrl() + "/\", \"cdnIp\": \"" + ipCdn.BaseUrl() +
                                   "/\", \"and\": \"https://store.example.com/a\"}");
  }
  CheckRun run(site, row.platform);
  std::string attempts;
  int domain = 0, ip = 0;
  while (attempts.size() < row.attempts.size()) {
    const std::size_t entries = run.errorEntries.size();
    ASSERT_TRUE(run.StepUntil([&] { return run.errorEntries.size() > entries; }, 10))
        << "after " << attempts << "\n" << run.logs.Dump();
    const int d = site.cdn.Requests(path), i = ipCdn.Requests(path);
    attempts += d > domain && i == ip ? "D" : i > ip && d == domain ? "I" : "?";
    domain = d;
    ip = i;
  }
  EXPECT_EQ(attempts, row.attempts);

  LauncherMain& launcher = run.Launcher();
  if (row.skipped) {
    ASSERT_TRUE(run.StepUntilState(LoadState::Finished, 10)) << run.logs.Dump();
    EXPECT_EQ(std::count(run.statesSeen.begin(), run.statesSeen.end(), LoadState::ReflectionDll), 1);
    EXPECT_EQ(site.cdn.Requests(path) + ipCdn.Requests(path), static_cast<int>(row.attempts.size()));
  }
  if (row.configFails && row.skipped) {
    EXPECT_TRUE(launcher.SKIP_UPDATA);
    EXPECT_EQ(run.Tip(), "跳过检测");
    EXPECT_EQ(run.logs.Count("多次检查资源更新失败,跳过更新 (读取 LauncherConfig.json / qh.json)", LogType::Error), 1);
  } else if (row.configFails) {
    // Past the limit on iOS: every retry asks for a restart, and the retries go on.
    EXPECT_FALSE(launcher.SKIP_UPDATA);
    EXPECT_EQ(run.Tip(), "检查资源失败,请重新启动游戏!");
    EXPECT_EQ(run.logs.Count("多次检查资源更新失败, (读取 LauncherConfig.json / qh.json)", LogType::Error),
              static_cast<int>(row.attempts.size()) - 12);
    EXPECT_EQ(run.State(), LoadState::LoadConfigError);
  } else {
    // The server manifest: the configuration was read once, and the update is skipped everywhere.
    EXPECT_FALSE(launcher.SKIP_UPDATA);
    EXPECT_EQ(site.cdn.Requests("/qh.json"), 1);
    EXPECT_EQ(run.logs.Count("多次获取资源服务器files失败,跳过更新 (读取files.ini)", LogType::Log), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Retries, RetryTest,
    ::testing::Values(RetryRow{"ConfigurationOnAndroid", true, engine::Platform::Android, "DDIDIDIDIDID", true},
                      RetryRow{"ConfigurationOnIos", true, engine::Platform::IOS, "DDIDIDIDIDIDID", false},
                      RetryRow{"ServerManifestOnAndroid", false, engine::Platform::Android, "DDIDIDIDIDID", true},
                      RetryRow{"ServerManifestOnIos", false, engine::Platform::IOS, "DDIDIDIDIDID", true}),
    [](const ::testing::TestParamInfo<RetryRow>& row) { return row.param.name; });

}  // namespace
