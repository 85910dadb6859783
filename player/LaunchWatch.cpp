#include "player/LaunchWatch.h"

#include <exception>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/StoreRepair.h"

namespace player {
namespace {

// The launcher's own lines that the watch reads.
constexpr std::string_view kStateChange = "state: ";
constexpr std::string_view kVerified = "Loaded File ";
constexpr std::string_view kVersionShortcut = "使用version.ini对比通过";
constexpr std::string_view kConfigRead = " [读取 资源服务器中qh.json 内容成功!]";
constexpr std::string_view kServerManifestRead = "======[读取 资源服务器/files.ini 成功]";
constexpr std::string_view kConfigRetriesOut = "多次检查资源更新失败,跳过更新 (读取 LauncherConfig.json / qh.json)";
constexpr std::string_view kManifestRetriesOut = "多次获取资源服务器files失败,跳过更新 (读取files.ini)";
constexpr std::string_view kEntryTypeFound = "LLLLLLLLLLLLLoad Raw Class MainBehaviour OK";
constexpr std::string_view kHandOverFailed = "Raw Load Exception:";

bool IsCheckState(std::string_view state) {
  return state == "CheckGameVersion" || state == "CheckLauncherSelfVersion" || state == "CheckLauncherUpdateVersion";
}

}  // namespace

void LaunchWatch::Note(const std::string& message, engine::LogType type) {
  if (type == engine::LogType::Error || type == engine::LogType::Exception) ++report_.errors;
  if (message.starts_with(kStateChange)) {
    if (const auto arrow = message.find(" -> "); arrow != std::string::npos) NoteState(message.substr(arrow + 4));
  } else if (message.starts_with(kVerified)) {
    const std::string path = Launcher::FileMgr::GetLocalSavePath() + message.substr(kVerified.size());
    verified_[path] = IdentityOf(path).value_or(FileIdentity{});
    if (const auto damaged = damaged_.find(message.substr(kVerified.size() + 1)); damaged != damaged_.end()) {
      damaged->second = true;
    }
  } else if (const std::optional<std::string> name = Launcher::repair::MarkedName(message)) {
    damaged_[*name] = false;
  } else if (message.find(kVersionShortcut) != std::string::npos) {
    report_.versionShortcut = shortcutTaken_ = true;
  } else if (message.starts_with(kConfigRead) || message.starts_with(kServerManifestRead)) {
    failedInARow_ = 0;
  } else if (message == kConfigRetriesOut || message == kManifestRetriesOut) {
    skipped_ = true;
    report_.failedChecks = failedInARow_;
    report_.lastError = lastError_;
    // The manifest's retries log their skip just after the hand-over began.
    if (report_.handOverStarted) report_.check = CheckResult::SkippedAfterFailures;
    return;  // the skip's own line is not the error that led to it
  } else if (message.starts_with(kEntryTypeFound)) {
    report_.entryAttached = true;  // unless attaching fails next
  } else if (message.starts_with(kHandOverFailed)) {
    report_.entryAttached = false;
  }
  if (type == engine::LogType::Error) lastError_ = message;
}

void LaunchWatch::NoteState(std::string_view next) {
  if (IsCheckState(next)) {
    downloadEnded_ = shortcutTaken_ = false;
  } else if (next == "LoadConfigError" || next == "LoadServerFilesIniError") {
    ++failedInARow_;
  } else if (next == "LoadPatchOK") {
    downloadEnded_ = true;
  } else if (next == "ReflectionDll") {
    report_.handOverStarted = true;
    report_.check = HandOverCause();
    report_.entryAttached = false;
  }
}

CheckResult LaunchWatch::HandOverCause() const {
  if (skipped_) return CheckResult::SkippedAfterFailures;
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  if (launcher && launcher->SKIP_UPDATA) return CheckResult::SkippedBySwitch;
  if (downloadEnded_) return CheckResult::Updated;
  return shortcutTaken_ ? CheckResult::UpToDateByVersionFile : CheckResult::UpToDateByManifest;
}

void LaunchWatch::NoteFrame(const Launcher::LauncherMain& launcher) {
  report_.launcherSeen = true;
  if (report_.handOverStarted || report_.storeUpdateForced) return;
  const Launcher::FileMgr* server = launcher.ServerManifest();
  std::int32_t serverVersion = 0;
  try {
    if (server) serverVersion = server->GetLauncherVerNum();
  } catch (const std::exception&) {
    return;  // a manifest the launcher cannot read either: its check fails on its own
  }
  const bool tooOld = serverVersion > Launcher::LauncherMain::S_LAUNCHER_VER;
  // With the dialog the check waits for the user; without it, it rests in Idle.
  if (tooOld && (launcher.ForcedUpdateDialogOpen() || launcher.GetState() == Launcher::LoadState::Idle)) {
    report_.storeUpdateForced = true;
    report_.serverLauncherVersion = serverVersion;
  }
}

RunReport LaunchWatch::Report() const {
  RunReport report = report_;
  report.files = static_cast<int>(verified_.size());
  for (const auto& [path, file] : verified_) report.bytes += file.bytes;
  if (!skipped_) report.lastError = lastError_;
  for (const auto& [name, repaired] : damaged_) {
    report.damaged.push_back(name);
    if (repaired) ++report.repaired;
  }
  return report;
}

}  // namespace player
