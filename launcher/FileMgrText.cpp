// The manifest's written form, built by hand: fixed lines for "Size", "VerNum"
// and "Files", then one line per entry with its keys in a fixed order. Texts
// are quoted by the JSON rules, so a plain name comes out exactly as it
// stands. The whole text is built before anything is written; an entry that
// cannot be read fails the write with nothing on disk changed.
#include <string>

#include "launcher/FileMgr.h"

namespace Launcher {
namespace {

using engine::json::AppendQuoted;
using engine::json::Node;

constexpr std::size_t kBytesPerEntry = 150;

void AppendText(std::string& out, std::string_view key, const Node& entry) {
  out += ",\"";
  out += key;
  out += "\":";
  AppendQuoted(out, entry.Get(key)->AsString());
}

// "\n{...}," for one entry; "DLSI" only while the entry is marked for download.
void AppendEntry(std::string& out, const Node& entry) {
  const std::int32_t state = entry.Get("ST")->AsInt();
  out += "\n{\"NM\":";
  AppendQuoted(out, entry.Get("NM")->AsString());
  AppendText(out, "SD", entry);
  if (state == 1 && entry.Has("DLSI")) AppendText(out, "DLSI", entry);
  AppendText(out, "SI", entry);
  out += ",\"ST\":" + std::to_string(state);
  out += ",\"SZ\":" + std::to_string(entry.Get("SZ")->AsInt64());
  out += "},";
}

std::string EntriesText(const Node::Array& slots) {
  std::string text;
  text.reserve(kBytesPerEntry * slots.size());
  for (const auto& entry : slots) {
    if (engine::json::IsNull(entry) || entry->Get("NM")->IsNull()) continue;
    AppendEntry(text, *entry);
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
