// The check's configuration and version-file readers (see ConfigReaders.h).
#include "launcher/ConfigReaders.h"

#include "platform/engine/Errors.h"

namespace Launcher {
namespace {

using engine::json::NodePtr;

// `what` names the file in the messages.
void RequireObject(const NodePtr& root, const char* what) {
  if (root->IsObject()) return;
  throw engine::FormatError(std::string(what) + ": expected an object, found " +
                            std::string(engine::json::ToString(root->GetKind())));
}

NodePtr ParseObject(std::string_view text, const char* what) {
  NodePtr root = engine::json::Parse(text);
  RequireObject(root, what);
  return root;
}

std::string RequiredText(const NodePtr& root, const char* key, const char* what) {
  // Only an absent key is refused here; a value that is present goes to TextOf whatever its kind.
  const NodePtr value = root->Find(key);
  if (!value) throw engine::FormatError(std::string(what) + ": the key \"" + key + "\" is missing");
  return engine::json::TextOf(value);
}

std::optional<std::string> OptionalText(const NodePtr& root, const char* key) {
  const NodePtr value = root->Find(key);
  return value ? std::optional<std::string>(engine::json::TextOf(value)) : std::nullopt;
}

std::optional<std::int32_t> OptionalNumber(const NodePtr& root, const char* key) {
  const NodePtr value = root->Find(key);
  if (!value) return std::nullopt;
  // Rethrown with the key's name, so that the message tells which of the two version numbers is
  // bad; the file name is fixed, so this helper suits gameversion.ini alone.
  try {
    return value->AsInt();
  } catch (const engine::FormatError& e) {
    throw engine::FormatError(std::string("gameversion.ini: \"") + key + "\": " + e.what());
  }
}

}  // namespace

std::string ReadLauncherConfig(std::string_view text, bool useIp) {
  const char* what = "LauncherConfig.json";
  // There is no fallback: with useIp set, a text that holds only "CDN_URL" throws.
  return RequiredText(ParseObject(text, what), useIp ? "CDN_IP" : "CDN_URL", what);
}

void ReadRemoteConfig(std::string_view text, RemoteConfig& out) {
  const char* what = "remote configuration";
  // Parsed straight into out rather than through ParseObject, so a root that is not an object is
  // still left in out.data when the next line throws. For {"cdn":"a"}, data and cdn are set, then
  // the missing "and" throws and apk stays as it was.
  out.data = engine::json::Parse(text);
  RequireObject(out.data, what);
  out.cdn = RequiredText(out.data, "cdn", what);
  out.apk = RequiredText(out.data, "and", what);
  // An absent key leaves its field untouched, so an out that was filled before keeps the older
  // value.
  if (auto ios = OptionalText(out.data, "ios")) out.ios = std::move(ios);
  if (auto ip = OptionalText(out.data, "cdnIp")) out.cdnIp = std::move(ip);
  if (auto taptap = OptionalText(out.data, "taptap")) out.taptap = std::move(taptap);
}

GameVersion ReadGameVersion(std::string_view text) {
  const NodePtr root = ParseObject(text, "gameversion.ini");
  GameVersion version;
  version.launcherVerNum = OptionalNumber(root, "LauncherVerNum");
  version.verNum = OptionalNumber(root, "VerNum");
  return version;
}

}  // namespace Launcher
