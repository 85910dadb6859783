// The check's readers of outside texts: the configurations and the version
// file (ConfigReaders), and the manifest's form check (ManifestCheck). Bad
// input throws engine::FormatError whose message says what is wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "launcher/ConfigReaders.h"
#include "launcher/FileMgr.h"
#include "launcher/ManifestCheck.h"
#include "platform/engine/Errors.h"

namespace {

using Launcher::FileMgr;
using testing::HasSubstr;

// The message of the FormatError that `read` throws; "" when it throws none.
template <class F>
std::string FormatMessage(F read) {
  // Only engine::FormatError is turned into text. An exception of another type passes through and
  // fails the test that called this.
  try {
    read();
  } catch (const engine::FormatError& e) {
    return e.what();
  }
  return "";
}

TEST(ConfigReaders, ReadTheValuesAndSayWhatIsWrong) {
  // The flag picks the key: false reads "CDN_URL", true reads "CDN_IP". Both calls get the same
  // text, so a swapped choice shows up as the wrong address.
  EXPECT_EQ(Launcher::ReadLauncherConfig("{'CDN_URL':'http://d/qh.json','CDN_IP':'http://i/qh.json'}", false),
            "http://d/qh.json");
  EXPECT_EQ(Launcher::ReadLauncherConfig("{'CDN_URL':'http://d/qh.json','CDN_IP':'http://i/qh.json'}", true),
            "http://i/qh.json");
  Launcher::RemoteConfig remote;
  // The number 7 comes back as the text "7". "ios" is absent here and stays nullopt without an
  // error, while a missing "and" throws in the cases below.
  Launcher::ReadRemoteConfig("{'cdn':'http://c/','and':'http://a','cdnIp':7}", remote);
  EXPECT_EQ(remote.cdn, "http://c/");
  EXPECT_EQ(remote.apk, "http://a");
  EXPECT_EQ(remote.cdnIp, "7") << "every value is taken as its text";
  EXPECT_EQ(remote.ios, std::nullopt);
  const Launcher::GameVersion version = Launcher::ReadGameVersion("{'VerNum':'12'}");
  EXPECT_EQ(version.verNum, 12);
  EXPECT_EQ(version.launcherVerNum, std::nullopt);

  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table capture nothing and each one carries
    // its own input text.
    std::string (*read)();
    const char* says;
  };
  const Case cases[] = {
      {"launcher configuration without its key", [] { return FormatMessage([] { Launcher::ReadLauncherConfig("{'CDN_IP':'x'}", false); }); },
       "LauncherConfig.json: the key \"CDN_URL\" is missing"},
      {"launcher configuration that is a list", [] { return FormatMessage([] { Launcher::ReadLauncherConfig("['x']", false); }); },
       "LauncherConfig.json: expected an object, found array"},
      {"remote configuration without \"and\"",
       [] { return FormatMessage([] { Launcher::RemoteConfig r; Launcher::ReadRemoteConfig("{'cdn':'c'}", r); }); },
       "remote configuration: the key \"and\" is missing"},
      {"version file that is a list", [] { return FormatMessage([] { Launcher::ReadGameVersion("[1,2]"); }); },
       "gameversion.ini: expected an object, found array"},
      {"version file with a word", [] { return FormatMessage([] { Launcher::ReadGameVersion("{'VerNum':'one'}"); }); },
       "gameversion.ini: \"VerNum\""},
      {"text that is not JSON", [] { return FormatMessage([] { Launcher::ReadGameVersion("VerNum=2"); }); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = c.read();
    // This check decides the case that is not JSON: its `says` is "", which HasSubstr finds in
    // every message, so only a non-empty message proves that something was thrown.
    EXPECT_FALSE(message.empty()) << "throws engine::FormatError";
    EXPECT_THAT(message, HasSubstr(c.says));
  }
  // A remote configuration that fails part-way keeps what was read before the failure.
  Launcher::RemoteConfig partial;
  // "cdn" is stored before the missing "and" throws, so a caller that catches the error holds a
  // half-filled configuration.
  EXPECT_THROW(Launcher::ReadRemoteConfig("{'cdn':'http://c/'}", partial), engine::FormatError);
  EXPECT_EQ(partial.cdn, "http://c/");
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a text that does not parse is
// recorded as a failure and the manifest is returned all the same. The empty text in the table
// below has to initialise successfully too.
FileMgr Read(const std::string& text) {
  FileMgr manifest;
  EXPECT_TRUE(manifest.InitWithString(text)) << text;
  return manifest;
}

// The null in front is a hole that the check must accept. It still takes index 0, so faults in
// `members` are reported as "entry 1". "Size" and "VerNum" are valid, which leaves `members` as
// the only possible cause of an error.
std::string Entry(const std::string& members) { return "{'Size':1,'VerNum':1,'Files':[null,{" + members + "}]}"; }

TEST(ManifestCheck, RefusesWhatTheQueriesCannotReadAndReadsWholeNumbersInAnyForm) {
  struct Case {
    std::string text;
    const char* says;  // "" for a sound manifest
  };
  // Holds the members an entry needs. Cases that append to it show that "DLSI" may be absent, but
  // must be a text when present.
  const std::string sound = "'NM':'a','SD':'/','SI':'s','ST':0,'SZ':3";
  const Case cases[] = {
      {"", ""},
      {Entry(sound), ""},
      {Entry(sound + ",'DLSI':'d'"), ""},
      {"{'Size':'2048','Files':null}", ""},
      {"{'Size':2.048e3,'Files':[]}", ""},
      {"[1,2]", "files.ini: expected an object, found array"},
      {"{'Files':[]}", "\"Size\" is missing"},
      {"{'Size':1.5,'Files':[]}", "\"Size\" is 1.5, not a whole number"},
      {"{'Size':-1,'Files':[]}", "\"Size\" is -1, not a whole number of 0 or more"},
      {"{'Size':'big','Files':[]}", "\"Size\" is \"big\""},
      {"{'Size':0,'VerNum':'seven','Files':[]}", "\"VerNum\""},
      {"{'Size':0,'LauncherVerNum':9999999999,'Files':[]}", "\"LauncherVerNum\""},
      {"{'Size':0}", "\"Files\" is missing"},
      {"{'Size':0,'Files':{}}", "\"Files\" is {}, not a list"},
      {"{'Size':0,'Files':[7]}", "entry 0: not an object"},
      {Entry("'NM':5,'SD':'/','SI':'s','ST':0,'SZ':3"), "entry 1: \"NM\" is 5, not a text"},
      {Entry("'NM':null,'SD':'/','SI':'s','ST':0,'SZ':3"), "\"NM\" is null, not a text"},
      {Entry("'NM':'a','SI':'s','ST':0,'SZ':3"), "\"SD\" is missing"},
      {Entry("'NM':'a','SD':'/','ST':0,'SZ':3"), "\"SI\" is missing, not a text"},
      {Entry("'NM':'a','SD':'/','SI':'s','ST':0,'SZ':'x'"), "\"SZ\" is \"x\""},
      {Entry("'NM':'a','SD':'/','SI':'s','ST':0,'SZ':3000000000"), "\"SZ\" is 3000000000"},
      {Entry("'NM':'a','SD':'/','SI':'s','SZ':3"), "\"ST\" is missing"},
      {Entry(sound + ",'DLSI':0"), "\"DLSI\" is 0, not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FileMgr manifest = Read(c.text);
    const std::string message = FormatMessage([&] { Launcher::CheckManifest(manifest); });
    // A sound manifest needs the exact comparison: HasSubstr("") would match whatever message was
    // thrown and hide a wrong refusal.
    if (*c.says == '\0') {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_THAT(message, HasSubstr(c.says));
    }
  }
  // Whole numbers in another form are stored back as integers, so the writer reads them.
  const FileMgr real = Read("{'Size':2.048e3,'Files':[{" + std::string("'NM':'a','SD':'/','SI':'s','ST':'1','SZ':3.0") + "}]}");
  // The check also rewrites the nodes it reads, even through a const FileMgr: 2.048e3 becomes the
  // integer 2048, 3.0 and the text '1' become integers as well. The assertions below therefore
  // hold only after this call.
  Launcher::CheckManifest(real);
  EXPECT_TRUE(real.GetConfig()->Get("Size")->IsInteger());
  EXPECT_EQ(real.GetConfig()->Get("Size")->AsInt64(), 2048);
  EXPECT_TRUE(real.GetFile("/", "a")->Get("SZ")->IsInteger());
  EXPECT_TRUE(real.GetFile("/", "a")->Get("ST")->IsInteger());
}

TEST(ManifestCheck, RefusesNamesThatWouldLeaveTheStore) {
  // A subfolder inside "NM" is allowed; what counts is that the path stays below the store.
  EXPECT_NO_THROW(Launcher::CheckStoreNames(Read(Entry("'NM':'sub/a.bin','SD':'/','SI':'s','ST':0,'SZ':3"))));
  // Either member can lead out of the store: "NM" by climbing with ".." or by being an absolute
  // path, "SD" by climbing. The members added below are valid, so the names alone cause the
  // refusal.
  for (const char* entry : {"'NM':'../../evil.txt','SD':'/'", "'NM':'/etc/passwd','SD':'/'", "'NM':'a','SD':'/../'"}) {
    SCOPED_TRACE(entry);
    EXPECT_THROW(Launcher::CheckStoreNames(Read(Entry(std::string(entry) + ",'SI':'s','ST':0,'SZ':3"))),
                 engine::ArgumentError);
  }
}

}  // namespace
