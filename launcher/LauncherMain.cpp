// LauncherMain: the spine — creation, the first frame, the per-frame step in
// its order (fitting cadence, back key, the action of every state, the
// download watchdog, the error-state retries), the updater start, and the
// small public operations.
#include "launcher/LauncherMain.h"

#include <algorithm>
#include <optional>

#include "bridge/Channel.h"
#include "launcher/ChannelConfig.h"
#include "launcher/DataComponent.h"
#include "launcher/FileMgr.h"
#include "launcher/Look.h"
#include "launcher/LuaLoader.h"
#include "launcher/OutLog.h"
#include "launcher/PlatformUtil.h"
#include "launcher/RegetHttp.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/json/Json.h"
#include "platform/net/DownloadObject.h"
#include "platform/ui/Text.h"

namespace Launcher {
namespace {

// The state for a check's sub-directory: the updater's, the client's, or any other.
LoadState BySubDir(const std::string& subDir, LoadState updater, LoadState client, LoadState other) {
  if (subDir == "LauncherUpdate") return updater;
  if (subDir == "Launcher") return client;
  return other;
}

}  // namespace

std::int32_t LauncherMain::S_LAUNCHER_VER = 3000;
LauncherMain* LauncherMain::s_Instance = nullptr;
std::shared_ptr<engine::json::Node> LauncherMain::m_ConfigData;
engine::Ref<engine::SceneObject> LauncherMain::s_MainBhvObj;
bool LauncherMain::g_AutoFitScreenResolution = true;
bool LauncherMain::s_EnvIsTest = false;
std::string LauncherMain::m_ApkUrl;
std::string LauncherMain::m_IosUrl;
std::string LauncherMain::m_TaptapUrl;
std::map<std::string, std::vector<std::uint8_t>> LauncherMain::s_assetDatas;
float LauncherMain::TIMEOUT_CHECKER = 120.0f;

LauncherMain::LauncherMain() : m_LoadingTimeOut(TIMEOUT_CHECKER) {
  // Resumable downloads stay off unless the run asks for them (the app folder's switches).
  USE_REGETHTTP = engine::Application::Switch("resumableDownloads") == std::optional<std::string>("true");
}

LauncherMain::~LauncherMain() {
  if (s_Instance == this) s_Instance = nullptr;
}

// ---- public operations -------------------------------------------------------

void LauncherMain::SetState(LoadState newState) {
  engine::Log("state: " + ToString(state) + " -> " + ToString(newState));
  state = newState;
}

void LauncherMain::SetErrorState(LoadState newErrorState, float resetTime) {
  SetState(newErrorState);
  m_ResetTime = engine::Time::RealSecondsSinceStart() + resetTime;
  if (newErrorState == LoadState::LoadPatchError) ArmPatchErrorWait();
}

void LauncherMain::ReportEvent(const std::string& evtId, const std::string& val) {
  // Step events go nowhere: the record is built and dropped.
  const engine::json::NodePtr record = engine::json::MakeObject();
  record->Set("evt", engine::json::MakeString(evtId));
  record->Set("val", engine::json::MakeString(val));
}

void LauncherMain::DelayCall(float delayTime, std::function<void()> call) {
  StartRoutine(DelayRoutine(delayTime, std::move(call)));
}

engine::Routine LauncherMain::DelayRoutine(float delayTime, std::function<void()> call) {
  if (delayTime <= 0.002f) {
    co_await engine::NextFrame{};
  } else {
    co_await engine::Seconds{delayTime};
  }
  if (call) call();
}

std::int32_t LauncherMain::GetResVersion(bool isLocal) {
  const FileMgr* manifest = isLocal ? localFileMgr.get() : serverFileMgr.get();
  return manifest ? manifest->GetVerNum() : 0;
}

engine::SceneObject* LauncherMain::BoundLoadingScreen() const { return m_LauncherUi.Get(); }

void LauncherMain::ResetChannelInfo() { Channel::GetChannelInfo(); }

// ---- engine hooks ----------------------------------------------------------

void LauncherMain::Created() {
  g_AutoFitScreenResolution = true;
  Channel::Init();
}

void LauncherMain::FirstFrame() {
  s_Instance = this;
  m_FullCarema = engine::SceneObject::Find("fullCamera");
  if (g_AutoFitScreenResolution) AutoFitMobileScreenResolution();
  GamePlugin::DataComponent::OnObject(Owner()).AddObject("CHANNELID", ChannelConfig::CHANNEL_ID);
  engine::Application::SetSleepTimeout(engine::kSleepNever);
  // The stall limit is class-level; each launcher sets it for its own mode, so
  // that one made after a launcher of the other mode does not inherit its limit.
  TIMEOUT_CHECKER = USE_REGETHTTP ? 30.0f : 120.0f;
  m_Timer = engine::Time::GameSeconds();
  engine::Log("persistentDataPath Path>>> " + engine::Application::PersistentFolder());
  engine::Log("dataPath >>> " + engine::Application::DataFolder() + " Time " +
              engine::FormatNumber(m_Timer));
  if (engine::Application::GetPlatform() == engine::Platform::IOS) {
    InitLoadingUi();
  } else {
    SetState(LoadState::RefreshBgCamera);
  }
  if (engine::SceneObject* canvas = engine::SceneObject::Find("MainCanvas")) {
    engine::SceneObject* version = canvas->GetTransform().Find("Version");
    m_VersionText = version ? version->Get<engine::Text>() : nullptr;
  }
}

void LauncherMain::Paused(bool paused) {
  engine::Log(std::string("LauncherMain paused: ") + (paused ? "True" : "False"));
}

void LauncherMain::Frame() {
  FitCameras();
  HandleBackKey();
  ActOnState();
}

// ---- the per-frame step ------------------------------------------------------

void LauncherMain::FitCameras() {
  if (g_AutoFitScreenResolution) {
    const float now = engine::Time::RealSecondsSinceStart();
    if (now - 2.0f > m_MobileScreenFitTime) {
      m_MobileScreenFitTime = now;
      PlatformUtil::AutoFitMobileScreenResolution();
    }
  } else if (!engine::Application::InEditor() && m_WinAutoSetWinSize) {
    PlatformUtil::AutoFitWinScreenResolution();
  }
}

void LauncherMain::HandleBackKey() {
  if (!m_QuitAlert || !engine::Input::WentDown(engine::Key::Escape)) return;
  if (state != LoadState::Finished && ChannelConfig::CHANNEL_ID == "jxun") {
    engine::SceneObject* flag = engine::SceneObject::Find("OnJiaoxunSdkExit");
    engine::Text* text = flag ? flag->Get<engine::Text>() : nullptr;
    if (text && text->text == "true") {
      Owner().SendMessage("OnCmdQuit", ChannelConfig::CHANNEL_ID);
      engine::Log(" >> LauncherMain useSDkExitWindow = " + text->text);
      return;
    }
  }
  if (m_QuitAlert->IsActiveInTree()) {
    engine::Application::CancelQuitRequest();
  } else {
    m_QuitAlert->Activate(true);
  }
}

void LauncherMain::ActOnState() {
  switch (state) {
    case LoadState::CheckLauncherUpdateVersion: return StartCheck("检测更新器版本", "LauncherUpdate");
    case LoadState::CheckLauncherSelfVersion: return StartCheck("检测客户端版本", "Launcher");
    case LoadState::CheckGameVersion: return StartCheck("检测游戏版本", "AssetsBundles");
    case LoadState::LoadFiles: return LoadFilesStep();
    case LoadState::LoadPatchOK: return LoadPatchOKStep();
    case LoadState::InLoading: return WatchDownload();
    case LoadState::ReflectionDll: return ReflectionDllStep();
    case LoadState::RefreshBgCamera:
      ReportEvent("STEP", "Warning");
      StartRoutine(RefreshBgCamera());
      return SetState(LoadState::Idle);
    case LoadState::RefreshLauncherUi:
      StartRoutine(ReLoadLoadingUi());
      return SetState(LoadState::Idle);
    case LoadState::StartLauncherUpdate:
      if (m_SubDirName == "Launcher") StartLauncherUpdater();
      return;
    case LoadState::Finished:
      if (m_SubDirName == "LauncherUpdate") StartLauncherUpdater();
      return;
    case LoadState::WaitingDownLoadThread: return WaitingDownLoadThreadStep();
    case LoadState::LoadConfigError: return RetryConfig();
    case LoadState::LoadServerFilesIniError: return RetryServerFiles();
    case LoadState::LoadPatchError: return RestartAfterPatchError();
    default: return;  // Idle, Exit, Error and any other value
  }
}

void LauncherMain::StartCheck(const char* title, const char* subDir) {
  // A re-check after a failed file waits out the back-off of the failed rounds.
  if (m_PatchRestartTime > 0 && engine::Time::RealSecondsSinceStart() < m_PatchRestartTime) return;
  m_PatchRestartTime = 0;
  FileMgr::ClearLocalTemp();
  SetTitle(title);
  SetTip("");
  SetError("");
  SetState(LoadState::Idle);
  serverFileMgr.reset();
  localFileMgr.reset();
  m_SubDirName = subDir;
  StartRoutine(loadServerFileMgr());
}

bool LauncherMain::WriteLocalManifestWithServerVersion() {
  if (!localFileMgr || !serverFileMgr) {
    engine::LogWarning("LauncherMain: no manifest to record (local or server manifest missing)");
    return true;
  }
  localFileMgr->SetVerNum(serverFileMgr->GetVerNum());
  return FlushLocalManifest();
}

bool LauncherMain::FlushLocalManifest() {
  const std::string path = FileMgr::GetLocalSavePathOfFilesIni();
  try {
    localFileMgr->FlushConfig(path);
    return true;
  } catch (const std::exception& e) {
    StoreFailed(path, e.what());
    return false;
  }
}

void LauncherMain::StoreFailed(const std::string& path, const std::string& reason) {
  SetErrorState(LoadState::LoadPatchError, 2.0f);
  SetError("SaveFile Error : " + path + " Exp=" + reason);
}

void LauncherMain::LoadFilesStep() {
  m_CurPatchSize = 0;
  std::string subPath;
  const std::optional<std::string> next = localFileMgr ? localFileMgr->GetUpdateFilePath(subPath)
                                                      : std::optional<std::string>();
  if (!next) {
    StopAllRoutines();
    m_CurWebLoad.reset();
    if (!WriteLocalManifestWithServerVersion()) return;
    SetError("");
    SetState(LoadState::LoadPatchOK);
    ReportEvent("STEP", "DownPatchEnd");
    m_CurPatchCount = m_TotalPatchCount;
    m_CurBytes = m_PreBytes = m_TotalBytes;
    SetTotalProgress();
    SetTip("下载完成");
    return;
  }
  if (!MarkStoreUpdating()) return;  // on disk before the phase's first file
  const std::string& fname = *next;
  m_CurPatchSize = serverFileMgr ? serverFileMgr->GetFileSizeFromConfig(subPath, fname) : 0;
  StopAllRoutines();
  m_CurWebLoad.reset();
  if (USE_REGETHTTP && m_CurRegetHttp) {
    m_CurRegetHttp->Close();
    SetState(LoadState::WaitingDownLoadThread);
    m_WtSubPath = subPath;
    m_WtFname = fname;
  } else {
    SwitchToInLoading(subPath, fname);
  }
}

void LauncherMain::LoadPatchOKStep() {
  SetTitle("更新完成");
  SetError("");
  if (!WriteLocalManifestWithServerVersion()) return;
  EndStoreUpdate();  // the phase's last manifest write: the marker goes once all is on disk
  ReportEvent("STEP", "UpdatePatchEnd");
  SetState(BySubDir(m_SubDirName, LoadState::Finished, LoadState::StartLauncherUpdate, LoadState::ReflectionDll));
}

void LauncherMain::ReflectionDllStep() {
  if (m_VersionText) {
    if (SKIP_UPDATA) m_VersionText->text = "SkipCheck";
    if (localFileMgr) m_VersionText->text = "V" + std::to_string(localFileMgr->GetVerNum());
  } else {
    engine::LogWarning("LauncherMain: the scene has no \"MainCanvas/Version\" text for the version label");
  }
  DestroyLoadingUi();
  if (engine::SceneObject* entry = engine::SceneObject::Find("MainBehaviour")) {
    if (engine::SceneObject* main = entry->GetTransform().Find("main")) s_MainBhvObj = main;
  }
  StartRoutine(loadDllScript());
  ReportEvent("STEP", "LoadGameDll");
  SetState(LoadState::Finished);
}

void LauncherMain::WaitingDownLoadThreadStep() {
  if (!USE_REGETHTTP || !m_CurRegetHttp || !m_CurRegetHttp->m_HasComplete.load(std::memory_order_acquire)) {
    return;
  }
  m_CurRegetHttp.reset();
  SwitchToInLoading(m_WtSubPath, m_WtFname);
}

// ---- the download watchdog ---------------------------------------------------

void LauncherMain::WatchDownload() {
  m_LoadingProgressCheckTimer -= engine::Time::FrameSeconds();
  if (m_LoadingProgressCheckTimer >= 0) return;
  m_LoadingProgressCheckTimer = 1;
  // The first check counts as progress; after it, only bytes received (a
  // reply without a length moves nothing else) at kStallFloorBytesPerSecond
  // or more on average since the progress last counted: a reply that
  // trickles in slower times out like a stalled one.
  auto watch = [this](float progress, float shown, std::int64_t received) {
    if (progress != m_PreProgress) UpdateProgress(shown);
    const float secondsSince = TIMEOUT_CHECKER - m_LoadingTimeOut + 1;
    const bool moved = static_cast<float>(received - m_PreBytesReceived) >= kStallFloorBytesPerSecond * secondsSince;
    if (m_PreProgress < 0 || moved) {
      m_LoadingTimeOut = TIMEOUT_CHECKER;
      m_PreBytesReceived = received;
    } else {
      m_LoadingTimeOut -= 1;
    }
    m_PreProgress = progress;
  };
  if (USE_REGETHTTP) {
    if (!m_CurRegetHttp) {
      m_LoadingTimeOut -= 1;
    } else {
      const float progress = m_CurRegetHttp->m_Progress.load();
      watch(progress, progress / 100, m_CurRegetHttp->m_BytesReceived.load());
      if (m_CurRegetHttp->m_HasComplete.load(std::memory_order_acquire)) {
        UpdateProgress(progress / 100);
        const std::shared_ptr<RegetHttp> job = m_CurRegetHttp;  // verification may replace it
        VerifyFinishedJob(*job);
      }
    }
  } else if (!m_CurWebLoad) {
    m_LoadingTimeOut -= 1;
  } else {
    const float progress = m_CurWebLoad->Progress();
    watch(progress, progress, m_CurWebLoad->BytesReceived());
  }
  if (state == LoadState::InLoading && m_LoadingTimeOut <= 0) {  // not once a verification moved on
    SetTip("下载超时");
    BeginToLoadPath(false);
  }
}

// A job that could not store its file is a patch error, as a failed save is in
// engine mode. A verification that throws is one too, rather than an
// exception repeated at every check.
void LauncherMain::VerifyFinishedJob(const RegetHttp& job) {
  if (!job.m_Error.empty()) return ReportSaveError(job.m_SubPath, job.m_Fname, job.m_Error);
  try {
    VerifySavedFile(job.m_SubPath, job.m_Fname, job.m_Length.load(), job.m_Url);
  } catch (const std::exception& e) {
    ReportVerifyError(job.m_SubPath, job.m_Fname, e.what());
  }
}

// ---- retries of the error states ---------------------------------------------

std::optional<std::int32_t> LauncherMain::TakeRetry() {
  if (!(m_ResetTime > 0) || engine::Time::RealSecondsSinceStart() < m_ResetTime) return std::nullopt;
  engine::Log("ResetAfterError state=" + ToString(state));
  const std::int32_t n = m_GetServerIniFailCounter;
  m_ResetTime = 0;
  USE_CDN_IP = (n % 2) != 0;
  m_GetServerIniFailCounter = n + 1;
  return n;
}

void LauncherMain::RetryConfig() {
  const std::optional<std::int32_t> n = TakeRetry();
  if (!n) return;
  if (*n > 10) {
    if (engine::Application::GetPlatform() == engine::Platform::IOS) {
      SetTip("检查资源失败,请重新启动游戏!");
      engine::LogError("多次检查资源更新失败, (读取 LauncherConfig.json / qh.json)");
    } else {
      SetTip("检查资源更新失败,跳过更新!");
      SKIP_UPDATA = true;
      engine::LogError("多次检查资源更新失败,跳过更新 (读取 LauncherConfig.json / qh.json)");
      ReportEvent("STEP", "NetErrorSkipUpdate");
    }
  }
  InitUpdate();
  ReportEvent("STEP", "LoadConfigError");
}

void LauncherMain::RetryServerFiles() {
  const std::optional<std::int32_t> n = TakeRetry();
  if (!n) return;
  if (*n > 10) {
    USE_CDN_IP = false;
    SetState(LoadState::ReflectionDll);
    engine::Log("多次获取资源服务器files失败,跳过更新 (读取files.ini)");
    ReportEvent("STEP", "NetErrorSkipUpdate2");
    return;
  }
  const std::string failed = m_SubDirName;
  m_SubDirName = "";
  SetState(BySubDir(failed, LoadState::CheckLauncherUpdateVersion, LoadState::CheckLauncherSelfVersion,
                    LoadState::CheckGameVersion));
  ReportEvent("STEP", "ReCheckGameVersion");
}

// The first three patch errors (or failed checks of a downloaded file) in a
// row restart at once; from the fourth with no file verified in between the
// restart waits 1 s, doubling up to 60 s.
void LauncherMain::ArmPatchErrorWait() {
  ++m_PatchErrorsInARow;
  m_PatchRestartTime = 0;
  if (m_PatchErrorsInARow <= 3) return;
  const float wait = static_cast<float>(1 << std::min(m_PatchErrorsInARow - 4, 6));
  const float seconds = std::min(wait, 60.0f);
  m_PatchRestartTime = engine::Time::RealSecondsSinceStart() + seconds;
  engine::Log("LoadPatchError: " + std::to_string(m_PatchErrorsInARow) + " in a row, the check restarts in " +
              engine::FormatNumber(seconds) + " s");
}

void LauncherMain::RestartAfterPatchError() {
  if (m_PatchRestartTime > 0 && engine::Time::RealSecondsSinceStart() < m_PatchRestartTime) return;
  m_PatchRestartTime = 0;
  if (m_CurrentDownloadFilesCount > 0 && localFileMgr) {
    if (!FlushLocalManifest()) return;  // a patch error again, which waits its turn
    m_CurrentDownloadFilesCount = 0;
  }
  USE_CDN_IP = false;
  InitUpdate();
  ReportEvent("STEP", "LoadPatchError3");
}

// ---- the updater program -----------------------------------------------------

void LauncherMain::StartLauncherUpdater() {
  SetState(LoadState::Exit);
  SetTitle("启动更新器");
  SetTip("");
  const auto& args = engine::Application::CommandLine();
  std::string arguments;
  if (args.size() >= 2) {
    for (const std::string& arg : args) arguments += arg + " ";
  }
  const std::string folder = engine::Application::DataFolder() + "/../LauncherUpdate/windows";
  engine::Application::StartProcess({folder + "/LauncherUpdate.exe", arguments, folder});
  engine::Application::RequestQuit();
}

// ---- registration ------------------------------------------------------------

void RegisterLauncherComponents() {
  engine::ComponentRegistry::Register<LauncherMain>("Launcher.LauncherMain")
      .Field("SKIP_UPDATA", &LauncherMain::SKIP_UPDATA)
      .Field("m_SkipLauncherUpdate", &LauncherMain::m_SkipLauncherUpdate)
      .Field("USE_CDN_IP", &LauncherMain::USE_CDN_IP)
      .Field("m_CdnIp", &LauncherMain::m_CdnIp)
      .Field("m_CdnUrl", &LauncherMain::m_CdnUrl);
  engine::ComponentRegistry::Register<GamePlugin::DataComponent>("GamePlugin.DataComponent");
  engine::ComponentRegistry::Register<LuaLoader>("LuaLoader");
  engine::ComponentRegistry::Register<OutLog>("OutLog").Field("outpath", &OutLog::outpath);
  engine::ComponentRegistry::Register<Look>("Look").Field("templates", &Look::templates);
}

// ---- read-only queries ------------------------------------------------------------

const FileMgr* LauncherMain::ServerManifest() const { return serverFileMgr.get(); }

bool LauncherMain::ForcedUpdateDialogOpen() const { return m_ForceQuitAlert && m_ForceQuitAlert->IsActiveInTree(); }

}  // namespace Launcher
