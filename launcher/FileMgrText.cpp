// The manifest's written form, built by hand: fixed lines for "Size", "VerNum"
// and "Files", then one line per entry with its keys in a fixed order. Texts
// are quoted by the JSON rules, so a plain name comes out exactly as it
// stands. The whole text is built before anything is written; an entry that
// cannot be read fails the write with nothing on disk changed. The download
// phase rewrites the whole manifest every 20 files, so each entry is read in
// one pass over its members, and the text of an entry unchanged since the
// last write is reused (EntryTexts); an entry that lacks a key fails with the
// error (and at the key) that reading the keys one by one would give.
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
  detail::EntrySources sources{};  // "NM", "SD", "DLSI", "SI", "ST", "SZ"

  explicit EntryKeys(const Node& entry) {
    for (const Node::Member& member : entry.Members()) {
      const std::string_view key = member.first;
      if (key.size() == 2) {
        if (key == "NM") Take(0, member);
        else if (key == "SD") Take(1, member);
        else if (key == "SI") Take(3, member);
        else if (key == "ST") Take(4, member);
        else if (key == "SZ") Take(5, member);
      } else if (key == "DLSI") {
        Take(2, member);
      }
    }
  }
  const Node* nm() const { return At(0); }
  const Node* sd() const { return At(1); }
  const Node* dlsi() const { return At(2); }
  const Node* si() const { return At(3); }
  const Node* st() const { return At(4); }
  const Node* sz() const { return At(5); }

 private:
  const Node* At(std::size_t k) const { return sources[k] ? sources[k]->get() : nullptr; }
  void Take(std::size_t k, const Node::Member& member) {
    if (!sources[k]) sources[k] = &member.second;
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
  const std::int32_t state = Required(keys.st(), entry, "ST").AsInt();
  const std::string& nm = keys.nm()->AsString();
  const std::string& sd = Required(keys.sd(), entry, "SD").AsString();
  out += "\n{\"NM\":";
  AppendText(out, nm);
  out += ",\"SD\":";
  AppendText(out, sd);
  if (state == 1 && keys.dlsi()) {
    out += ",\"DLSI\":";
    AppendText(out, keys.dlsi()->AsString());
  }
  out += ",\"SI\":";
  AppendText(out, Required(keys.si(), entry, "SI").AsString());
  out += ",\"ST\":";
  AppendInteger(out, state);
  out += ",\"SZ\":";
  AppendInteger(out, Required(keys.sz(), entry, "SZ").AsInt64());
  out += "},";
}

// Every entry's text, those unchanged since the last write taken from `texts`.
std::string EntriesText(const Node::Array& slots, detail::EntryTexts& texts) {
  std::string text;
  text.reserve(kBytesPerEntry * slots.size());
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    const NodePtr& entry = slots[slot];
    if (engine::json::IsNull(entry)) continue;
    const EntryKeys keys(*entry);
    if (const std::string* kept = texts.Find(slot, entry, keys.sources)) {
      text += *kept;
      continue;
    }
    const std::size_t start = text.size();
    if (!Required(keys.nm(), *entry, "NM").IsNull()) AppendEntry(text, *entry, keys);
    texts.Keep(slot, entry, keys.sources, text.substr(start));
  }
  texts.Trim(slots.size());
  if (text.size() > 1) text.pop_back();  // the last entry's comma
  return text;
}

}  // namespace

namespace detail {

const std::string* EntryTexts::Find(std::size_t slot, const NodePtr& entry, const EntrySources& sources) const {
  if (slot >= kept_.size() || kept_[slot].entry != entry) return nullptr;
  const Kept& kept = kept_[slot];
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const Node* now = sources[k] ? sources[k]->get() : nullptr;
    if (now != kept.sources[k].get()) return nullptr;
  }
  return &kept.text;
}

void EntryTexts::Keep(std::size_t slot, const NodePtr& entry, const EntrySources& sources, std::string text) {
  if (slot >= kept_.size()) kept_.resize(slot + 1);
  Kept& kept = kept_[slot];
  kept.entry = entry;
  for (std::size_t k = 0; k < sources.size(); ++k) kept.sources[k] = sources[k] ? *sources[k] : NodePtr();
  kept.text = std::move(text);
}

void EntryTexts::Trim(std::size_t slots) {
  if (kept_.size() > slots) kept_.resize(slots);
}

}  // namespace detail

std::string FileMgr::ConfigText() const {
  // "Size" is written as read: an integer, or a quoted integer without its quotes.
  std::string text = "{\n\"Size\":" + std::to_string(Config()->Get("Size")->AsInt64()) + ",\n";
  text += "\"VerNum\":" + std::to_string(GetVerNum()) + ",\n";
  text += "\"Files\":[\n";
  text += EntriesText(Entries(), texts_);
  text += "\n]}\n";
  return text;
}

}  // namespace Launcher
