// The manifest's written form, built by hand: fixed lines for "Size", "VerNum"
// and "Files", then one line per entry with its keys in a fixed order. Texts
// are quoted by the JSON rules, so a plain name comes out exactly as it
// stands. The whole text is built before anything is written; an entry that
// cannot be read fails the write with nothing on disk changed. The download
// phase rewrites the whole manifest every 20 files, so each entry is read in
// one pass over its members and appended without temporary strings; an entry
// that lacks a key fails with the error (and at the key) that reading the
// keys one by one would give.
#include <charconv>
#include <string>

#include "launcher/FileMgr.h"

namespace Launcher {
namespace {

using engine::json::AppendQuoted;
using engine::json::Node;
using engine::json::NodePtr;

constexpr std::size_t kBytesPerEntry = 150;

// The first member of each written key, in one pass; null for a missing key.
struct EntryKeys {
  const Node* nm = nullptr;
  const Node* sd = nullptr;
  const Node* dlsi = nullptr;
  const Node* si = nullptr;
  const Node* st = nullptr;
  const Node* sz = nullptr;

  explicit EntryKeys(const Node& entry) {
    for (const Node::Member& member : entry.Members()) {
      const std::string& key = member.first;
      if (key.size() == 2) {
        if (key == "NM") Take(nm, member);
        else if (key == "SD") Take(sd, member);
        else if (key == "SI") Take(si, member);
        else if (key == "ST") Take(st, member);
        else if (key == "SZ") Take(sz, member);
      } else if (key == "DLSI") {
        Take(dlsi, member);
      }
    }
  }

 private:
  static void Take(const Node*& slot, const Node::Member& member) {
    if (!slot) slot = member.second.get();
  }
};

// The member found, or the error that looking the key up gives.
const Node& Required(const Node* found, const Node& entry, std::string_view key) {
  return found ? *found : *entry.Get(key);
}

// Quoted by the JSON rules; a text with nothing to escape goes in one piece.
void AppendText(std::string& out, const std::string& text) {
  for (const char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return AppendQuoted(out, text);
  }
  out += '"';
  out += text;
  out += '"';
}

void AppendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// "\n{...}," for one entry; "DLSI" only while the entry is marked for download.
// The reads come in the order the keys were once read one by one, so a
// malformed entry fails with the same error: "ST", "NM", "SD", "SI", "SZ".
void AppendEntry(std::string& out, const Node& entry, const EntryKeys& keys) {
  const std::int32_t state = Required(keys.st, entry, "ST").AsInt();
  const std::string& nm = keys.nm->AsString();
  const std::string& sd = Required(keys.sd, entry, "SD").AsString();
  out += "\n{\"NM\":";
  AppendText(out, nm);
  out += ",\"SD\":";
  AppendText(out, sd);
  if (state == 1 && keys.dlsi) {
    out += ",\"DLSI\":";
    AppendText(out, keys.dlsi->AsString());
  }
  out += ",\"SI\":";
  AppendText(out, Required(keys.si, entry, "SI").AsString());
  out += ",\"ST\":";
  AppendInteger(out, state);
  out += ",\"SZ\":";
  AppendInteger(out, Required(keys.sz, entry, "SZ").AsInt64());
  out += "},";
}

std::string EntriesText(const Node::Array& slots) {
  std::string text;
  text.reserve(kBytesPerEntry * slots.size());
  for (const NodePtr& entry : slots) {
    if (engine::json::IsNull(entry)) continue;
    const EntryKeys keys(*entry);
    if (Required(keys.nm, *entry, "NM").IsNull()) continue;
    AppendEntry(text, *entry, keys);
  }
  if (text.size() > 1) text.pop_back();  // the last entry's comma
  return text;
}

}  // namespace

std::string FileMgr::ConfigText() const {
  // "Size" is written as read: an integer, or a quoted integer without its quotes.
  std::string text = "{\n\"Size\":" + std::to_string(Config()->Get("Size")->AsInt64()) + ",\n";
  text += "\"VerNum\":" + std::to_string(GetVerNum()) + ",\n";
  text += "\"Files\":[\n";
  text += EntriesText(Entries());
  text += "\n]}\n";
  return text;
}

}  // namespace Launcher
