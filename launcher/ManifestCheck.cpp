// The manifest's form check (see ManifestCheck.h).
#include "launcher/ManifestCheck.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/engine/Errors.h"

namespace Launcher {
namespace {

using engine::json::Node;
using engine::json::NodePtr;

std::string Found(const Node& value) {
  std::string text = engine::json::Write(std::make_shared<Node>(Node(value)));
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// The integer a whole number holds, in any of its JSON forms; none for anything else.
std::optional<std::int64_t> WholeNumber(const Node& value) {
  if (value.IsReal()) {
    const double d = value.AsDouble();
    // 2^63 bounds what an int64 holds; reals beyond it are not read as whole numbers.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2233720368547758e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  try {
    return value.AsInt64();
  } catch (const engine::FormatError&) {
    return std::nullopt;
  }
}

// Checks the member `key` of `object` as a whole number in [low, high] and
// stores it back as an integer node when it was written in another form.
void RequireWhole(Node& object, std::string_view key, std::int64_t low, std::int64_t high,
                  const std::string& where) {
  const NodePtr value = object.Find(key);
  const std::optional<std::int64_t> number = value ? WholeNumber(*value) : std::nullopt;
  if (!number || *number < low || *number > high) {
    throw engine::FormatError("files.ini: " + where + "\"" + std::string(key) + "\" is " +
                              (value ? Found(*value) : std::string("missing")) + ", not a whole number" +
                              (low == 0 ? " of 0 or more" : ""));
  }
  if (!value->IsInteger()) object.Set(key, engine::json::MakeInt(*number));
}

void RequireText(const Node& entry, std::string_view key, const std::string& where) {
  const NodePtr value = entry.Find(key);
  if (value && value->IsString()) return;
  throw engine::FormatError("files.ini: " + where + "\"" + std::string(key) + "\" is " +
                            (value ? Found(*value) : std::string("missing")) + ", not a text");
}

void CheckVersion(const Node& root, std::string_view key) {
  const NodePtr value = root.Find(key);
  if (!value) return;
  try {
    value->AsInt();
  } catch (const engine::FormatError& e) {
    throw engine::FormatError("files.ini: \"" + std::string(key) + "\": " + e.what());
  }
}

void CheckEntry(Node& entry, std::size_t index) {
  const std::string where = "entry " + std::to_string(index) + ": ";
  if (!entry.IsObject()) throw engine::FormatError("files.ini: " + where + "not an object");
  for (const char* key : {"NM", "SD", "SI"}) RequireText(entry, key, where);
  constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
  RequireWhole(entry, "SZ", 0, kInt32Max, where);
  RequireWhole(entry, "ST", kInt32Min, kInt32Max, where);
  if (entry.Has("DLSI")) RequireText(entry, "DLSI", where);
}

}  // namespace

void CheckManifest(const FileMgr& manifest) {
  const NodePtr& root = manifest.GetConfig();
  if (!root) throw engine::FormatError("files.ini: no manifest was read");
  if (!root->IsObject()) {
    throw engine::FormatError("files.ini: expected an object, found " +
                              std::string(engine::json::ToString(root->GetKind())));
  }
  RequireWhole(*root, "Size", 0, std::numeric_limits<std::int64_t>::max(), "");
  CheckVersion(*root, "VerNum");
  CheckVersion(*root, "LauncherVerNum");
  const NodePtr files = root->Find("Files");
  if (!files || !(files->IsArray() || files->IsNull())) {
    throw engine::FormatError("files.ini: \"Files\" is " + (files ? Found(*files) : std::string("missing")) +
                              ", not a list");
  }
  if (files->IsNull()) return;
  const Node::Array& slots = files->Items();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!engine::json::IsNull(slots[i])) CheckEntry(*slots[i], i);
  }
}

void CheckStoreNames(const FileMgr& manifest) {
  const std::string store = FileMgr::GetLocalSavePath();
  for (const NodePtr& entry : manifest.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    FileMgr::PathInStore(store, entry->Get("SD")->AsString(), entry->Get("NM")->AsString());
  }
}

}  // namespace Launcher
