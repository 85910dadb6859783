// The manifest's index and cursor against a walk of "Files": after every step
// of a table of manifests and changes (through FileMgr and behind its back,
// on the shared tree), each look-up by key and the next marked entry must be
// what a walk in slot order gives, errors included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "tests/launcher/FileMgrFixture.h"

namespace manifest_testing {
namespace {

using engine::json::MakeInt;
using engine::json::MakeString;
using engine::json::NodePtr;
using Launcher::FileMgr;

// Every key a case asks for: names present, absent, non-text, under two sub-directories.
const std::vector<std::pair<std::string, std::string>> kProbes = {
    {"/", "a"}, {"/", "b"}, {"/", "c"}, {"/sub/", "a"}, {"/sub/", "b"}, {"/", "z"}, {"/", "5"}, {"/", ""}};

// Turns an answer or a thrown error into one text, so a look-up and a walk can be compared with a
// plain string comparison. The message is part of the text, so both sides must fail with the same
// words and not just with the same type. An exception of another type passes through and fails the
// test.
template <class Query>
std::string Outcome(Query query) {
  try {
    return query();
  } catch (const engine::NotFoundError& e) {
    return std::string("throws NotFoundError: ") + e.what();
  } catch (const engine::FormatError& e) {
    return std::string("throws FormatError: ") + e.what();
  }
}

// The slot of `entry` in the manifest, or "none".
std::string SlotOf(const FileMgr& m, const NodePtr& entry) {
  if (!entry) return "none";
  const auto& slots = m.Entries();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Compares the nodes themselves, not their contents. With "a" in slots 1 and 2 under the same
    // sub-directory, only this tells the first match from its duplicate.
    if (slots[i] == entry) return "slot " + std::to_string(i);
  }
  // No walk ever gives this text, so a look-up that returns a node no longer in the list fails the
  // comparison.
  return "an entry outside the list";
}

// Reads the list from the tree rather than through Entries(), so the expected answer rests on what
// the tree holds now. A null "Files" counts as an empty list. The empty array is static because
// the function returns a reference, which must outlive the call.
const engine::json::Node::Array& SlotsOf(const FileMgr& m) {
  static const engine::json::Node::Array kNone;
  const NodePtr& files = m.GetConfig()->Get("Files");
  return files->IsNull() ? kNone : files->Items();
}

// What a walk in slot order finds: the first filled entry whose "NM" and "SD"
// are texts equal to the key; reading an entry's keys may throw on the way.
std::string Walked(const FileMgr& m, const std::string& sd, const std::string& nm) {
  return Outcome([&] {
    const auto& slots = SlotsOf(m);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // A hole has no keys to read, so it is skipped before the first Get.
      if (engine::json::IsNull(slots[i])) continue;
      // Both keys are read before either is compared. An entry without "SD" therefore ends the
      // walk with an error even when its name would not have matched.
      const NodePtr& name = slots[i]->Get("NM");
      const NodePtr& subdir = slots[i]->Get("SD");
      // The kinds are tested before the texts are read, so a numeric 5 does not match the probe
      // "5" and a null name does not match the empty probe; neither raises an error.
      if (name->IsString() && subdir->IsString() && name->AsString() == nm && subdir->AsString() == sd) {
        return "slot " + std::to_string(i);
      }
    }
    return std::string("none");
  });
}

// The expected next marked entry: the first filled slot whose "ST" is 1. Entries behind it are not
// read, so an unreadable state there does no harm, while one in front of it turns the answer into
// an error.
std::string WalkedMark(const FileMgr& m) {
  return Outcome([&] {
    for (const NodePtr& entry : SlotsOf(m)) {
      // The order of the two tests matters: the null check comes first so that "ST" is not asked
      // of a hole.
      if (engine::json::IsNull(entry) || entry->Get("ST")->AsInt() != 1) continue;
      return entry->Get("NM")->AsString() + " under " + entry->Get("SD")->AsString();
    }
    return std::string("none");
  });
}

std::string IndexedMark(const FileMgr& m) {
  return Outcome([&] {
    // Starts with a text that no manifest here uses. If GetUpdateFilePath finds nothing and leaves
    // it alone, the result reads "noneleft over" and differs from the walk's "none".
    std::string subdir = "left over";
    const std::optional<std::string> name = m.GetUpdateFilePath(subdir);
    if (!name) return "none" + subdir;  // the sub-directory must be cleared too
    return *name + " under " + subdir;
  });
}

// Every probe and the next marked entry, by FileMgr and by the walk.
void ExpectAsWalked(const FileMgr& m, const std::string& where) {
  for (const auto& [sd, nm] : kProbes) {
    // The walk is done once per probe and serves both checks below, the slot found by GetFile and
    // the yes or no of HasFile.
    const std::string walked = Walked(m, sd, nm);
    EXPECT_EQ(Outcome([&] { return SlotOf(m, m.GetFile(sd, nm)); }), walked) << where << ": " << sd << nm;
    // HasFile's expected answer is derived from the walk's text: "slot 2" becomes "1", "none"
    // becomes "0", and an error text is kept as it is, since HasFile must fail in the same way as
    // GetFile.
    EXPECT_EQ(Outcome([&] { return std::to_string(m.HasFile(sd, nm)); }),
              walked.starts_with("throws") ? walked : std::to_string(walked != "none"))
        << where << ": " << sd << nm;
  }
  // A new manager has its first look-up made by the probes above, and its search for a marked
  // entry comes after them.
  EXPECT_EQ(IndexedMark(m), WalkedMark(m)) << where;
}

using Step = std::function<void(FileMgr&)>;

// One manifest and the changes made to it in turn. The steps add up: each one works on what the
// earlier ones left, so moving or removing a step changes the meaning of those after it.
struct Case {
  const char* name;
  std::string manifest;
  std::vector<Step> steps;  // each followed by the checks
};

// Reaches an entry through the shared tree, so a Set on the result changes it without any FileMgr
// method being called. The index has to notice such changes by itself.
const NodePtr& Slot(FileMgr& m, std::size_t i) { return m.GetConfig()->Get("Files")->At(i); }

// A complete entry made outside FileMgr, with the five keys that AddFile also gives, for placing
// straight into the tree.
NodePtr NewEntry(const std::string& nm, const std::string& sd, int st) {
  NodePtr entry = engine::json::MakeObject();
  entry->Set("NM", MakeString(nm));
  entry->Set("SD", MakeString(sd));
  entry->Set("SI", MakeString("s"));
  entry->Set("ST", MakeInt(st));
  entry->Set("SZ", MakeInt(1));
  return entry;
}

// Sets a state through FileMgr, under "/" unless told otherwise; this is the counterpart to the
// changes made behind its back with Slot.
void Mark(FileMgr& m, const std::string& nm, FileMgr::FileState state, const std::string& sd = "/") {
  m.SetFileState(sd, nm, state);
}

std::vector<Case> Cases() {
  using S = FileMgr::FileState;
  // A row of ManifestJson holds name, sub-directory, sign, state and size, in that order.
  // Manifests with holes, nulls or values of the wrong kind are written out as text instead.
  return {
      {"one name twice under one sub-directory, and under another",
       ManifestJson({{"a", "/sub/", "s1", 0, 1}, {"a", "/", "s2", 1, 2}, {"a", "/", "s3", 1, 3}}),
       {[](FileMgr& m) { Mark(m, "a", S::None); },  // the first "/" "a" only: the second stays marked
        [](FileMgr& m) { m.AddFile("/", "a", 4, "s4", 1); },
        [](FileMgr& m) { m.DelFile("/", "a"); }}},
      {"holes, before and between entries",
       "{'Size':0,'Files':[null,{'NM':'a','SD':'/','SI':'','ST':0,'SZ':0},null,"
       "{'NM':'b','SD':'/','SI':'','ST':1,'SZ':0},null]}",
       {[](FileMgr& m) { m.DelFile("/", "a"); },
        [](FileMgr& m) { m.AddFile("/", "a", 1, "", 1); },
        [](FileMgr& m) { Mark(m, "b", S::None); }}},
      {"a null, a numeric and an object name match nothing",
       "{'Size':0,'Files':[{'NM':null,'SD':'/','SI':'','ST':0,'SZ':0},{'NM':5,'SD':'/','SI':'','ST':0,'SZ':0},"
       "{'NM':{'x':1},'SD':'/','SI':'','ST':0,'SZ':0},{'NM':'a','SD':null,'SI':'','ST':0,'SZ':0},"
       "{'NM':'a','SD':'/','SI':'','ST':1,'SZ':0}]}",
       {[](FileMgr& m) { m.AddFile("/", "5", 1, "", 0); },
        [](FileMgr& m) { Slot(m, 1)->Set("NM", MakeString("b")); }}},  // now a text, on the tree
      {"entries added by the comparisons",
       ManifestJson({{"a", "/", "s1", 0, 1}, {"c", "/sub/", "s3", 0, 1}}),
       {[](FileMgr& m) {
          // Seen from the local list, "a" has another sign and the other three keys are new: the
          // local "c" lies under "/sub/", so the server's "c" under "/" is a different key.
          const FileMgr server = Manager(ManifestJson({{"a", "/", "changed", 0, 1}, {"b", "/", "s2", 0, 1},
                                                       {"b", "/sub/", "s2", 0, 1}, {"c", "/", "s3", 0, 1}}));
          std::int32_t total = 0;
          FileMgr::FileMgrFastCompare(m, server, total, true);
        },
        [](FileMgr& m) { Mark(m, "a", S::None); },
        [](FileMgr& m) {
          // "z" appears twice here and not at all in the local manifest, so the comparison meets a
          // repeated key that the index did not hold before. The "a" under "/sub/" shares only its
          // name with the local one.
          const FileMgr server = Manager(ManifestJson({{"b", "/sub/", "s2", 0, 1}, {"z", "/", "s9", 0, 1},
                                                       {"z", "/", "s9", 0, 1}, {"a", "/sub/", "s9", 0, 1}}));
          std::int32_t total = 0;
          FileMgr::FileMgrCompare(m, server, total);
        }}},
      {"a deleted entry, with its duplicate and a re-added one",
       ManifestJson({{"a", "/", "s1", 1, 1}, {"b", "/", "s2", 1, 1}, {"a", "/", "s3", 1, 1}}),
       {[](FileMgr& m) { m.DelFile("/", "a"); },
        [](FileMgr& m) { m.AddFile("/", "a", 1, "", 0); },
        [](FileMgr& m) { m.DelFile("/", "b"); }}},
      {"entries renamed and replaced on the shared tree",
       ManifestJson({{"a", "/", "s1", 0, 1}, {"b", "/", "s2", 1, 1}, {"c", "/sub/", "s3", 0, 1}}),
       {[](FileMgr& m) { Slot(m, 0)->Set("NM", MakeString("z")); },  // the old name finds nothing, the new one it
        [](FileMgr& m) { m.GetFile("/sub/", "c")->Set("SD", MakeString("/")); },
        [](FileMgr& m) { m.GetConfig()->Get("Files")->SetAt(1, NewEntry("a", "/", 0)); },
        [](FileMgr& m) { m.GetConfig()->Get("Files")->SetAt(0, nullptr); },  // a hole made on the tree
        [](FileMgr& m) { m.GetConfig()->Get("Files")->Append(NewEntry("b", "/sub/", 1)); },
        [](FileMgr& m) { m.GetConfig()->Get("Files")->Clear(); },
        [](FileMgr& m) { m.GetConfig()->Set("Files", Manager(ManifestJson({{"b", "/", "s", 1, 1}})).GetConfig()->Get("Files")); }}},
      {"an entry whose key cannot be read, after a match and before one",
       "{'Size':0,'Files':[{'NM':'a','SD':'/','SI':'','ST':0,'SZ':0},{'SD':'/','SI':'','ST':0,'SZ':0},"
       "{'NM':'b','SD':'/','SI':'','ST':0,'SZ':0}]}",
       {[](FileMgr& m) { Slot(m, 1)->Set("NM", MakeString("c")); },  // readable now, on the tree
        [](FileMgr& m) { m.GetConfig()->Get("Files")->Append(MakeInt(3)); }}},  // not an object
      {"re-marking earlier entries moves the next marked entry back",
       ManifestJson({{"a", "/", "s1", 1, 1}, {"b", "/", "s2", 1, 1}, {"c", "/", "s3", 1, 1}}),
       {[](FileMgr& m) { Mark(m, "a", S::None); },
        [](FileMgr& m) { Mark(m, "b", S::None); },
        [](FileMgr& m) { Mark(m, "a", S::NeedUpdate); },
        [](FileMgr& m) { Mark(m, "a", S::NeedDel); },
        [](FileMgr& m) { Mark(m, "c", S::None); },
        [](FileMgr& m) { m.SetStateForAll(S::NeedUpdate); },
        [](FileMgr& m) { m.SetStateForAll(S::None); },
        [](FileMgr& m) { m.AddFile("/", "z", 1, "", 1); },
        [](FileMgr& m) {  // the comparison clears every mark, then marks what differs
          // Of the local a, b, c and z, only "b" is on the server, and with a sign other than its
          // local "s2".
          const FileMgr server = Manager(ManifestJson({{"b", "/", "new", 0, 1}}));
          std::int32_t total = 0;
          FileMgr::FileMgrFastCompare(m, server, total, true);
        },
        [](FileMgr& m) { m.InitWithString(ManifestJson({{"c", "/", "s", 0, 1}, {"a", "/", "s", 1, 1}})); }}},
      {"a state that cannot be read stops the search where the walk stops",
       "{'Size':0,'Files':[{'NM':'a','SD':'/','SI':'','ST':0,'SZ':0},{'NM':'b','SD':'/','SI':'','ST':'x','SZ':0},"
       "{'NM':'c','SD':'/','SI':'','ST':1,'SZ':0}]}",
       {[](FileMgr& m) { Mark(m, "b", S::None); },
        [](FileMgr& m) { Mark(m, "c", S::None); }}},
      {"a longer list, looked up by walks at first and then through the index, changed on the tree meanwhile",
       ManifestJson({{"a", "/", "s1", 0, 1}, {"b", "/", "s2", 0, 1}, {"x1", "/", "s", 0, 1}, {"x2", "/", "s", 0, 1},
                     {"x3", "/", "s", 0, 1}, {"x4", "/", "s", 0, 1}, {"x5", "/", "s", 0, 1}, {"x6", "/", "s", 0, 1},
                     {"x7", "/", "s", 0, 1}, {"x8", "/", "s", 0, 1}, {"x9", "/", "s", 0, 1}, {"x10", "/", "s", 0, 1},
                     {"x11", "/", "s", 0, 1}, {"x12", "/", "s", 0, 1}, {"x13", "/", "s", 0, 1}, {"x14", "/", "s", 0, 1},
                     {"x15", "/", "s", 0, 1}, {"x16", "/", "s", 0, 1}, {"x17", "/", "s", 0, 1}, {"c", "/", "s3", 1, 1}}),
       {[](FileMgr& m) { Slot(m, 19)->Set("NM", MakeString("y")); },  // renamed on the tree
        [](FileMgr& m) { m.GetConfig()->Get("Files")->SetAt(1, NewEntry("z", "/", 0)); },
        [](FileMgr& m) { m.AddFile("/", "b", 1, "", 0); },
        [](FileMgr& m) { Slot(m, 0)->Set("SD", MakeString("/sub/")); }}},
      {"no \"Files\" list until an entry is added",
       "{'Size':0,'Files':null}",
       {[](FileMgr& m) { m.AddFile("/", "a", 1, "", 1); },
        [](FileMgr& m) { m.AddFile("/", "a", 1, "", 0); }}},
  };
}

TEST_F(FileMgrTest, IndexAndCursorAnswerAsTheWalk) {
  for (const Case& c : Cases()) {
    // One manager goes through all the steps of a case. Each step thus meets an index and a cursor
    // already filled by the checks before it, which is what could go stale; a new manager for each
    // step would not show that.
    FileMgr m = Manager(c.manifest);
    ExpectAsWalked(m, std::string(c.name) + ", as loaded");  // builds the index and moves the cursor
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i](m);
      // Steps are counted from 1 in the message, so "after step 1" belongs to steps[0].
      ExpectAsWalked(m, std::string(c.name) + ", after step " + std::to_string(i + 1));
    }
  }
}

// The local list holds c and a, the server's holds b, a and c. The expected order c, a, b shows
// that existing entries keep their slots and the missing "b" is added behind them, whatever the
// server's own order.
TEST_F(FileMgrTest, TheDownloadRoadTakesTheFilesInManifestOrder) {
  // The look-ups of one download per file, as the launcher makes them.
  const FileMgr server = Manager(ManifestJson({{"b", "/", "sb", 0, 20}, {"a", "/", "sa", 0, 10},
                                               {"c", "/", "sc", 0, 30}}));
  FileMgr local = Manager(ManifestJson({{"c", "/", "old", 0, 3}, {"a", "/", "old", 0, 1}}));
  std::int32_t total = 0;
  // Three entries differ: "c" and "a" have old signs and "b" is missing locally. ASSERT is used
  // because the loop below means nothing if the marking went wrong.
  ASSERT_EQ(FileMgr::FileMgrFastCompare(local, server, total, true), 3);
  std::vector<std::string> order;
  std::string subdir;
  // The loop ends only because each round clears the mark of the entry it was given. Without the
  // SetFileState call below, the same name would come back for ever.
  while (const std::optional<std::string> name = local.GetUpdateFilePath(subdir)) {
    // The size is asked of the server's manifest, as the local one still holds the old size at
    // this point: 3 for "c", where the server says 30.
    order.push_back(*name + " " + std::to_string(server.GetFileSizeFromConfig(subdir, *name)));
    ASSERT_TRUE(server.GetFile(subdir, *name));
    local.SetFileState(subdir, *name, FileMgr::FileState::None);
    local.UpdateFileInfor(subdir, *name, server);
    ExpectAsWalked(local, "after " + *name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"c 30", "a 10", "b 20"}));
  // Every entry now has the server's sign and size and a cleared state, while the slots are still
  // in the local order.
  EXPECT_EQ(Summary(local), (std::vector<std::string>{"c / sc 0 30", "a / sa 0 10", "b / sb 0 20"}));
}

}  // namespace
}  // namespace manifest_testing
