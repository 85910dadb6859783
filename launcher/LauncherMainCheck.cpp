// LauncherMain: the check step — the packaged and the remote configuration,
// the server's version file, the three manifests and the decision between
// a forced store update, no download, and the download of the marked files.
#include <memory>
#include <optional>

#include "launcher/ConfigReaders.h"
#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/ManifestCheck.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/json/Json.h"
#include "platform/net/WebRequest.h"
#include "platform/ui/Text.h"

namespace Launcher {
namespace {

constexpr int kRequestTimeoutSeconds = 4;

// " time:" and the real time since start-up, the tail of many log lines.
std::string TimeText() { return " time:" + engine::FormatNumber(engine::Time::RealSecondsSinceStart()); }

std::unique_ptr<engine::WebRequest> NewRequest(const std::string& url) {
  auto request = std::make_unique<engine::WebRequest>(url);
  request->SetTimeoutSeconds(kRequestTimeoutSeconds);
  return request;
}

// A request to the CDN, whose addresses come from the remote configuration:
// http and https only, never a local file.
std::unique_ptr<engine::WebRequest> NewServerRequest(const std::string& url) {
  auto request = NewRequest(url);
  request->SetNetworkOnly();
  return request;
}

bool Failed(const engine::WebRequest& request) { return request.NetworkFailed() || request.HttpFailed(); }

std::string Number(std::int32_t value) { return std::to_string(value); }

}  // namespace

std::string LauncherMain::GetPlatformStr() { return "/android"; }

std::string LauncherMain::DirectoryUrl() const {
  return (USE_CDN_IP ? m_CdnIp : m_CdnUrl) + m_SubDirName + GetPlatformStr();
}

// ---- the start of a check ----------------------------------------------------

void LauncherMain::InitUpdate() {
  engine::Log("CCCTimee >>> " + engine::FormatNumber(engine::Time::GameSeconds()));
  ScheduleTopInterfaceCleanup();
  ReportEvent("STEP", "Launch");
  SetState(LoadState::Idle);
  SetTitle(engine::Application::GetPlatform() == engine::Platform::IOS ? "" : "检测配置");
  SetError("");
  if (SKIP_UPDATA) {
    SetTip("跳过检测");
    SetState(LoadState::ReflectionDll);
    return;
  }
  StartRoutine(loadConfig());
}

// ---- configurations ----------------------------------------------------------

engine::Routine LauncherMain::loadConfig() {
  const std::string packaged = FileMgr::GetPackageDataPath("LauncherConfig.json");
  engine::LogWarning("====== [准备读取 PackageDataPath/LauncherConfig.json] Local Location Config " + packaged +
                     TimeText());
  auto request = NewRequest(packaged);
  co_await request->Send();
  if (Failed(*request)) {
    SetErrorState(LoadState::LoadConfigError, 0.5f);
    SetError("更新失败: [加载 app中 PackageDataPath/LauncherConfig.json 失败!] Error:" + request->Error());
    co_return;
  }
  std::string url;
  try {
    url = ReadLauncherConfig(request->Text(), USE_CDN_IP);
    s_EnvIsTest = url.find("alpha") != std::string::npos;
    engine::Log(" [读取 app中 PackageDataPath/LauncherConfig.json 内容成功!] time:" +
                engine::FormatNumber(engine::Time::RealSecondsSinceStart()));
  } catch (const std::exception& e) {
    engine::Log(e.what());
    SetErrorState(LoadState::LoadConfigError, 0.5f);
    SetError("更新失败: [读取 app中 PackageDataPath/LauncherConfig.json的内容失败!] Error:" + request->Error() +
             " Exception:" + e.what());
    co_return;
  }
  request.reset();
  engine::LogWarning("====== [开始尝试加载服务器中的qh.json]  GetUrlContent url=" + url + TimeText());
  request = NewRequest(url);
  co_await request->Send();
  if (Failed(*request)) {
    SetErrorState(LoadState::LoadConfigError, 2.0f);
    SetError("Read Config33 [加载 资源服务器中qh.json 失败!] Error:" + request->Error());
    co_return;
  }
  RemoteConfig remote;
  try {
    ReadRemoteConfig(request->Text(), remote);
    TakeRemoteConfig(remote);
  } catch (const std::exception& e) {
    TakeRemoteConfig(remote);  // what was read before the failure stays
    engine::Log(e.what());
    SetErrorState(LoadState::LoadConfigError, 2.0f);
    SetError("Read Config22 [读取 资源服务器中qh.json的内容失败!] Error:" + request->Error() + " Exception:" + e.what());
    co_return;
  }
  ReportEvent("STEP", USE_CDN_IP ? "loadConfigOkIP" : "loadConfigOkDNS");
  USE_CDN_IP = false;
  m_GetServerIniFailCounter = 0;
  SetTip("EDITOR Skip LauncherUpdate Version");
  SetState(LoadState::CheckGameVersion);
  engine::Log(" [读取 资源服务器中qh.json 内容成功!] time:" + engine::FormatNumber(engine::Time::RealSecondsSinceStart()));
}

void LauncherMain::TakeRemoteConfig(const RemoteConfig& remote) {
  if (remote.data) m_ConfigData = remote.data;
  if (remote.cdn) m_CdnUrl = *remote.cdn;
  if (remote.apk) m_ApkUrl = *remote.apk;
  if (remote.ios) m_IosUrl = *remote.ios;
  if (remote.cdnIp) m_CdnIp = *remote.cdnIp;
  if (remote.taptap) m_TaptapUrl = *remote.taptap;
}

// ---- version file and manifests ----------------------------------------------

void LauncherMain::TakeGameVersion(const engine::WebRequest& request) {
  if (Failed(request)) {
    engine::LogError(" [加载 资源服务器中的 gameversion.ini 失败!] Error:" + request.Error() + TimeText());
    return;
  }
  try {
    const GameVersion version = ReadGameVersion(request.Text());
    if (version.launcherVerNum) m_ServerLauncherVersion = *version.launcherVerNum;
    if (version.verNum) m_ServerResVersion = *version.verNum;
    engine::Log(" [读取 资源服务器中的 gameversion.ini 内容成功!] VerNum[" + Number(m_ServerResVersion) +
                "] LauncherVerNum[" + Number(m_ServerLauncherVersion) + "] time:" +
                engine::FormatNumber(engine::Time::RealSecondsSinceStart()));
  } catch (const std::exception& e) {
    engine::LogError(" [读取 资源服务器中的 gameversion.ini 内容失败!] Error:" + std::string(e.what()) + TimeText());
    engine::LogError(" [ gameversion.ini ]= " + request.Text());
    m_ServerResVersion = 0;
    m_ServerLauncherVersion = 0;
  }
}

engine::Routine LauncherMain::loadServerFileMgr() {
  const std::string S = m_SubDirName;
  if (S == "AssetsBundles" && (m_ServerResVersion < 0 || m_ServerLauncherVersion < 0)) {
    const std::string url = DirectoryUrl() + "/gameversion.ini";
    engine::LogWarning("====== [开始尝试加载 资源服务器中的 gameversion.ini] Server gameversion.ini url=" + url +
                       TimeText());
    auto request = NewServerRequest(url);
    co_await request->Send();
    TakeGameVersion(*request);
  }
  {
    const std::string url = GetLocalFileHost() + FileMgr::GetLocalSavePathOfFilesIni();
    engine::LogWarning("====== [开始尝试加载 本地存储目录中的files.ini] Local files.ini path First =" + url +
                       TimeText());
    // The file the gate has read for the loading screen is not read again.
    localFileMgr = TakeStoredManifest();
    bool read = localFileMgr != nullptr;
    if (read) {
      CheckManifestOrEmpty(*localFileMgr);
    } else {
      auto request = NewRequest(url);
      co_await request->Send();
      localFileMgr = std::make_shared<FileMgr>();
      if (Failed(*request)) {
        localFileMgr->InitWithString("");
        SetError("LoadLocalFilesIni [加载 本地存储目录中的files.ini 失败!] Error:" + request->Error());
      } else {
        ReadManifestOrEmpty(*localFileMgr, request->Text());
        read = true;
      }
    }
    if (read) {
      engine::Log("====== [读取 本地存储目录中的files.ini 成功]. LoadLocal FilesIni Infor Finished.  m_SubDirName=" +
                  S + TimeText());
    }
  }
  {
    const std::string url = FileMgr::GetPackageDataPath("BundleDB/files.ini");
    engine::LogWarning("====== [开始尝试加载 包内的files.ini] Pack files.ini path=" + url + TimeText());
    auto request = NewRequest(url);
    co_await request->Send();
    packFileMgr = std::make_shared<FileMgr>();
    if (Failed(*request)) {
      packFileMgr->InitWithString("");
      engine::Log("======Load PackFile FileIni Infor Finished. [加载 包内的files.ini 失败!]." + request->Error());
    } else {
      ReadManifestOrEmpty(*packFileMgr, request->Text());
      engine::Log("====== [读取 包内的files.ini 成功] Load PackFile FileIni Infor Finished. m_SubDirName=" + S +
                  TimeText());
    }
  }
  if (!UsePackagedWhenNewer()) co_return;
  if (!VerifyStoreBeforeCheck()) co_return;
  const std::int32_t localVer = localFileMgr->GetVerNum();
  // A local manifest with a file marked for download (one found damaged) is never current.
  if (S == "AssetsBundles" && !engine::Application::InEditor() && m_ServerResVersion >= 1 &&
      m_ServerLauncherVersion >= 1 && localVer >= m_ServerResVersion && S_LAUNCHER_VER >= m_ServerLauncherVersion &&
      !localFileMgr->IsNeedDownloadPatch()) {
    engine::Log("\n ================== [ 使用version.ini对比通过! 跳过files.ini对比更新流程 ] ================== ");
    engine::Log(" == localVerNum[" + Number(localVer) + "] ServerResVersion[" + Number(m_ServerResVersion) +
                "] == local_launcher_ver[" + Number(S_LAUNCHER_VER) + "] Server_launcher_ver[" +
                Number(m_ServerLauncherVersion) + "] \n");
    SetState(LoadState::ReflectionDll);
    SetTip("游戏已是最新版本");
    ReportEvent("STEP", "NoPatch");
    co_return;
  }
  const std::string url = DirectoryUrl() + "/files.ini";
  engine::LogWarning("====== [开始尝试加载 资源服务器中的 files.ini] Server files.ini url=" + url + TimeText());
  auto request = NewServerRequest(url);
  co_await request->Send();
  if (Failed(*request)) {
    SetErrorState(LoadState::LoadServerFilesIniError, 2.0f);
    SetError("LoadServerFilesIniError 22 [加载资源服务器/files.ini 失败!] => file [" + url + "]  error:" +
             request->Error());
    co_return;
  }
  if (request->Bytes().empty()) {
    SetErrorState(LoadState::LoadServerFilesIniError, 2.0f);
    SetError("LoadServerFilesIniError 00. [读取 资源服务器中的 files.ini 内容失败. 内容为空!!]");
    co_return;
  }
  if (static_cast<std::int32_t>(state) <= 99) AcceptServerManifest(request->Text());
}

// Parses and checks one manifest; a text that does not parse or is malformed
// leaves the empty manifest, with the reason logged.
void LauncherMain::ReadManifestOrEmpty(FileMgr& manifest, const std::string& text) {
  if (manifest.InitWithString(text)) return CheckManifestOrEmpty(manifest);
  manifest.InitWithString("");
}

void LauncherMain::CheckManifestOrEmpty(FileMgr& manifest) {
  try {
    CheckManifest(manifest);
  } catch (const engine::FormatError& e) {
    engine::LogError(e.what());
    manifest.InitWithString("");
  }
}

// Step 4 of the manifests: a newer packaged manifest replaces the local one
// after the store is emptied; false (a patch error) when the store cannot be.
bool LauncherMain::UsePackagedWhenNewer() {
  if (packFileMgr->GetVerNum() <= localFileMgr->GetVerNum()) return true;
  try {
    FileMgr::DeleteDirs(FileMgr::GetLocalSavePath(), true);
  } catch (const std::exception& e) {
    StoreFailed(FileMgr::GetLocalSavePath(), e.what());
    return false;
  }
  localFileMgr = packFileMgr;
  engine::Log("====== [包内版本号比本地存储中的更高, 使用包内files.ini 代替local进行对比].");
  return true;
}

void LauncherMain::AcceptServerManifest(const std::string& body) {
  serverFileMgr = std::make_shared<FileMgr>();
  if (!serverFileMgr->InitWithString(body)) {
    serverFileMgr.reset();
    SetErrorState(LoadState::LoadServerFilesIniError, 2.0f);
    SetError("LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.]");
    ReportEvent("STEP", "GetServerFileConfigJsonError");
    return;
  }
  try {
    CheckManifest(*serverFileMgr);
    CheckStoreNames(*serverFileMgr);
  } catch (const engine::Error& e) {  // malformed, or a name that would leave the store
    return ServerManifestFailed(e.what());
  }
  ReportEvent("STEP", USE_CDN_IP ? "loadServerFileMgrIP" : "loadServerFileMgrDNS");
  m_GetServerIniFailCounter = 0;
  m_ServerResVersion = serverFileMgr->GetVerNum();
  m_ServerLauncherVersion = serverFileMgr->GetLauncherVerNum();
  engine::Log("======[读取 资源服务器/files.ini 成功] GetServer File Infor Finished. m_SubDirName=" + m_SubDirName +
              TimeText());
  if (static_cast<std::int32_t>(state) <= 99) CheckUpdateState();
}

// A server manifest the check cannot use: a failed read of it, retried as one.
void LauncherMain::ServerManifestFailed(const std::string& message) {
  engine::Log(message);
  serverFileMgr.reset();
  SetErrorState(LoadState::LoadServerFilesIniError, 2.0f);
  SetError("LoadServerFilesIniError 11. [读取 资源服务器中的 files.ini 内容失败.] Exception:" + message);
  ReportEvent("STEP", "GetServerFileConfigJsonError");
}

// A local manifest that cannot be compared counts as missing: the packaged
// manifest serves when it is newer (the store emptied), else the empty one.
bool LauncherMain::TreatLocalAsMissing(const std::string& reason) {
  SetError("LoadLocalFilesIni [加载 本地存储目录中的files.ini 失败!] Error:" + reason);
  const bool packagedFailed = localFileMgr == packFileMgr;
  localFileMgr = std::make_shared<FileMgr>();
  localFileMgr->InitWithString("");
  return packagedFailed || !packFileMgr || UsePackagedWhenNewer();
}

// The comparison; false when it could not be made (the state is set then).
bool LauncherMain::CountChanges() {
  for (;;) {
    try {
      m_TotalPatchCount = FileMgr::FileMgrFastCompare(*localFileMgr, *serverFileMgr, m_TotalBytes, true);
      return true;
    } catch (const engine::FormatError& e) {  // the server manifest was checked: the local one is at fault
      if (localFileMgr->Entries().empty()) throw;
      if (!TreatLocalAsMissing(e.what())) return false;
    }
  }
}

// ---- the decision --------------------------------------------------------------

void LauncherMain::ShowForcedUpdate() {
  ReportEvent("STEP", "ApkUpdate");
  SetTip("版本过低,请下载最新安装包!");
  if (m_ForceQuitAlert) {
    m_ForceQuitAlert->Activate(true);
    SetState(LoadState::Idle);
  }
}

bool LauncherMain::StoreIsCurrent(std::int32_t server, std::int32_t local) {
  if (engine::Application::InEditor() || server < 1 || local < server || m_SkipLauncherUpdate) return false;
  const std::string S = m_SubDirName;
  m_SubDirName = "";
  if (S == "LauncherUpdate") {
    SetState(LoadState::CheckLauncherSelfVersion);
    SetTip("更新器已是最新版本");
  } else if (S == "Launcher") {
    SetState(LoadState::CheckGameVersion);
    SetTip("客户端已是最新版本");
  } else {
    SetState(LoadState::ReflectionDll);
    SetTip("游戏已是最新版本");
    ReportEvent("STEP", "NoPatch");
  }
  return true;
}

void LauncherMain::CheckUpdateState() {
  if (!serverFileMgr || !localFileMgr) {
    engine::LogError("LauncherMain: CheckUpdateState needs the server and the local manifest, and " +
                     std::string(serverFileMgr ? "the local" : "the server") + " one is not loaded");
    SetErrorState(LoadState::LoadServerFilesIniError, 2.0f);
    return;
  }
  try {
    DecideUpdate();
  } catch (const std::exception& e) {  // whatever else the server's data makes fail
    ServerManifestFailed(e.what());
  }
}

void LauncherMain::DecideUpdate() {
  if (serverFileMgr->GetLauncherVerNum() > S_LAUNCHER_VER) return ShowForcedUpdate();
  ReportEvent("STEP", "NoApkUpdate");
  const std::int32_t server = serverFileMgr->GetVerNum();
  const std::int32_t local = localFileMgr->GetVerNum();
  if (m_VersionText) m_VersionText->text = "S(" + Number(server) + ") -> C(" + Number(local) + ")";
  engine::Log("======>>>> Local File Version[" + Number(local) + "]  Server File Version [" + Number(server) +
              "] time:" + engine::FormatNumber(engine::Time::RealSecondsSinceStart()));
  if (!localFileMgr->IsNeedDownloadPatch() && StoreIsCurrent(server, local)) return;
  if (!CountChanges()) return;
  engine::Log("更新资源 m_TotalPatchCount=" + Number(m_TotalPatchCount) + " m_TotalBytes=" + GetSizeString(m_TotalBytes));
  m_CurPatchCount = m_CurBytes = m_PreBytes = 0;
  std::string subPath;
  const bool marked = localFileMgr->GetUpdateFilePath(subPath).has_value();
  if (marked && USE_REGETHTTP) {
    try {
      localFileMgr->DeleteNeedUpdateLocalFiles(FileMgr::GetLocalSavePath());
    } catch (const std::exception& e) {
      return StoreFailed(FileMgr::GetLocalSavePath(), e.what());
    }
  }
  ActOnCount(marked);
  engine::Log("====== Local File Infor Finished m_SubDirName=" + m_SubDirName);
}

void LauncherMain::FinishCountWithoutFiles(const char* logLine, LoadState next, const char* tip) {
  engine::Log(logLine);
  localFileMgr->SetVerNum(serverFileMgr->GetVerNum());
  if (!FlushLocalManifest()) return;
  m_SubDirName = "";
  SetState(next);
  SetTip(tip);
}

void LauncherMain::ActOnCount(bool marked) {
  const std::string S = m_SubDirName;
  if (S == "LauncherUpdate") {
    if (!marked) {
      return FinishCountWithoutFiles("LauncherUpdate Not Find A New Version, Skip!", LoadState::CheckLauncherSelfVersion,
                                     "更新器已是最新版本");
    }
    BeginToLoadPath(true);
    SetTitle("更新资源");
    SetTip("");
  } else if (S == "Launcher") {
    if (!marked) {
      return FinishCountWithoutFiles("Launcher Not Find A New Version, Skip!", LoadState::CheckGameVersion,
                                     "客户端已是最新版本");
    }
    SetState(LoadState::StartLauncherUpdate);
    SetTitle("启动更新器");
    SetTip("");
  } else if (!marked) {
    ReportEvent("STEP", "NoPatch");
    FinishCountWithoutFiles(" ====== 版本号不一致,但内容不需要更新,跳过更新. GameData Not Find New Version, Skip! ====== ",
                            LoadState::ReflectionDll, "游戏已是最新版本");
  } else {
    BeginToLoadPath(true);
    SetTitle("更新资源");
    SetTip("");
    ReportEvent("STEP", "UpdatePatch");
  }
}

}  // namespace Launcher
