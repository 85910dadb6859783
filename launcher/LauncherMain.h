// LauncherMain: the launcher component of the start-up scene. It drives the
// whole start-up through one state (LoadState), read once per frame: it opens
// the background and the loading screen, runs the configuration and version
// check, walks the patch list file by file, watches each download, retries
// failed steps and starts the hand-over to the game module. After the
// hand-over it rests in Finished and serves the game code through its public
// operations and class-level fields.
//
// Its members are defined one concern per file: LauncherMain.cpp (the spine
// and states), LauncherMainCheck.cpp (the configuration and version check),
// LauncherMainLoadingScreen.cpp, LauncherMainDownload.cpp (download and
// verification), LauncherMainHandOver.cpp and LauncherMainFitting.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <any>
#include <optional>

#include "launcher/LoadState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace engine {
class SceneObject;
class WebRequest;
class Text;
class Slider;
class DownloadObject;
namespace json {
class Node;
}
}  // namespace engine

namespace Launcher {

class FileMgr;
class RegetHttp;
struct RemoteConfig;
class TempBodyFile;  // a download's body file (LauncherMainDownload.cpp)

class LauncherMain : public engine::Behaviour {
 public:
  LauncherMain();
  ~LauncherMain() override;

  // ---- scene-set switches and addresses (public fields) ----
  bool SKIP_UPDATA = false;           // spelled as given
  bool m_SkipLauncherUpdate = false;  // compare manifests even when versions match
  bool USE_CDN_IP = false;            // use the IP form of the addresses
  std::string m_CdnIp;
  std::string m_CdnUrl;

  // ---- class-level fields ----
  static std::int32_t S_LAUNCHER_VER;       // the shell's launcher version, 3000
  static LauncherMain* s_Instance;          // the running launcher, set on its first frame
  static std::shared_ptr<engine::json::Node> m_ConfigData;  // the parsed remote configuration
  static engine::Ref<engine::SceneObject> s_MainBhvObj;     // the game's entry object
  static bool g_AutoFitScreenResolution;    // camera fitting on
  static bool s_EnvIsTest;
  static std::string m_ApkUrl;
  static std::string m_IosUrl;
  static std::string m_TaptapUrl;
  static std::map<std::string, std::vector<std::uint8_t>> s_assetDatas;  // assembly bytes
  static constexpr std::int32_t m_SaveDownloadFilesNum = 20;

  // ---- public operations ----
  void SetState(LoadState newState);
  void SetErrorState(LoadState newErrorState, float resetTime);
  void ReportEvent(const std::string& evtId, const std::string& val);
  void DelayCall(float delayTime, std::function<void()> call);
  std::int32_t GetResVersion(bool isLocal);
  void ResetChannelInfo();

  void BeginToLoadPath(bool needAsk);
  void DropLoadPath();
  void CheckUpdateState();
  void UpdateProgress(float progress);
  void VerifySavedFile(const std::string& subPath, const std::string& fname, int length,
                       const std::string& furl);
  void DeleteDownLoadTempFile(const std::string& subPath, const std::string& fname);
  void ShowRandomLogo(engine::SceneObject* logos);
  static void SetChildrenFadeIn(engine::SceneObject* obj, float time);
  static void SetChildrenFadeOut(engine::SceneObject* obj, float time);
  static std::string GetLocalFileHost();
  // The address of a file the loaders read: the local store's copy
  // ("file:///" + its path) when it is a regular file that the local manifest
  // lists with `ST` 0 and whose MD5 equals the listed `SI`; else the packaged
  // copy under "BundleDB/", with a warning when a store copy was refused. A
  // file listed so that is found otherwise is marked for download in the
  // local manifest, and the manifest written (while a launcher runs).
  static std::string GetStoreOrPackagedUrl(const std::string& file);
  void AutoFitMobileScreenResolution();
  void FixScreenResolution(const std::any& vo);
  void FlashWindowEx();

  LoadState GetState() const { return state; }
  // The dialog buttons' actions: "Keepon" of the cellular prompt, "Cancel" of the quit dialog.
  void ContinueDownloadFromPrompt();
  void CloseQuitDialog();
  void OpenStoreAndQuit();
  // The loading screen in use, once bound (none before and on failure).
  engine::SceneObject* BoundLoadingScreen() const;
  // The server manifest the last check read (none before one was read or once a check dropped it).
  const FileMgr* ServerManifest() const;
  // The forced-update dialog is bound and open.
  bool ForcedUpdateDialogOpen() const;

 protected:
  void Created() override;
  void FirstFrame() override;
  void Frame() override;
  void Paused(bool paused) override;

 private:
  friend struct LauncherMainProbe;  // tests read the private state

  // ---- the per-frame step ----
  void FitCameras();
  void HandleBackKey();
  void ActOnState();
  void StartCheck(const char* title, const char* subDir);
  void LoadFilesStep();
  void LoadPatchOKStep();
  void ReflectionDllStep();
  void WaitingDownLoadThreadStep();
  void WatchDownload();
  void VerifyFinishedJob(const RegetHttp& job);
  void RetryConfig();
  void RetryServerFiles();
  void RestartAfterPatchError();
  void ArmPatchErrorWait();
  // A store operation on `path` failed: a patch error naming the path and the reason.
  void StoreFailed(const std::string& path, const std::string& reason);
  // Writes the local manifest; false (a patch error) when it cannot be written.
  bool FlushLocalManifest();
  std::optional<std::int32_t> TakeRetry();  // the retry count before this retry, when one is due
  bool WriteLocalManifestWithServerVersion();  // false: a patch error
  void StartLauncherUpdater();
  engine::Routine FullCameraOneFrame();
  engine::Routine DelayRoutine(float delayTime, std::function<void()> call);

  // ---- operations of the configuration check, loading screen, download and hand-over ----
  void InitUpdate();
  engine::Routine loadConfig();
  engine::Routine loadServerFileMgr();
  static std::string GetPlatformStr();
  std::string DirectoryUrl() const;
  void TakeRemoteConfig(const RemoteConfig& remote);
  void TakeGameVersion(const engine::WebRequest& request);
  static void ReadManifestOrEmpty(FileMgr& manifest, const std::string& text);
  static void CheckManifestOrEmpty(FileMgr& manifest);
  bool UsePackagedWhenNewer();
  void AcceptServerManifest(const std::string& body);
  void ServerManifestFailed(const std::string& message);
  bool TreatLocalAsMissing(const std::string& reason);
  bool CountChanges();
  void DecideUpdate();
  void ShowForcedUpdate();
  bool StoreIsCurrent(std::int32_t server, std::int32_t local);
  void ActOnCount(bool marked);
  void FinishCountWithoutFiles(const char* logLine, LoadState next, const char* tip);
  engine::Routine RefreshBgCamera();
  engine::Routine ReLoadLoadingUi();
  void InitLoadingUi();
  void BindPanel(engine::SceneObject& ui);
  void BindDialogs(engine::SceneObject& ui);
  void PlaceBackground(const std::vector<std::uint8_t>& bytes);
  void PlaceLoadingScreen(const std::vector<std::uint8_t>& bytes);
  void DestroyLoadingUi();
  void SetTitle(const std::string& str);
  void SetTip(const std::string& str);
  void SetError(const std::string& str);
  void SetError(const std::string& str, const std::string& logstring);
  void ScheduleTopInterfaceCleanup();
  void SwitchToInLoading(const std::string& subPath, const std::string& fname);
  engine::Routine LoadAssetAndSave(std::string url, std::string subPath, std::string fname);
  void StoreDownloaded(const std::string& subPath, const std::string& fname, const std::string& furl,
                       const engine::DownloadObject& download, TempBodyFile& temp);
  std::string SaveDownloaded(const std::string& subPath, const std::string& fname, std::int32_t length);
  void ReportSaveError(const std::string& subPath, const std::string& fname, const std::string& why);
  void ReportVerifyError(const std::string& subPath, const std::string& fname, const std::string& why);
  void AcceptVerified(const std::string& subPath, const std::string& fname, int length);
  bool ManifestsDropped(const std::string& subPath, const std::string& fname);
  void FailVerification(const std::string& subPath, const std::string& fname, const std::string& tip);
  static std::optional<std::string> StorePath(const std::string& subPath, const std::string& fname);
  void SetCurProgress(float progress);
  void SetTotalProgress();
  static std::string GetSizeString(int bytes);
  engine::Routine TestDownloadFile(std::string url);
  void DeleteFile(const std::string& path, const std::string& name);
  engine::Routine loadDllScript();
  std::string GetDllPath(const std::string& dllAbName);
  void AttachGameEntry();

  // ---- the store's self-check (LauncherMainRepair.cpp) ----
  struct StoreWatch;
  StoreWatch& Watch();
  // The local manifest the gate reads: the check's once it has one, else the stored one, read once while it stays the same file.
  std::shared_ptr<FileMgr> GateManifest();
  // The stored manifest the gate read, when the file is still the one it read (given up either way).
  std::shared_ptr<FileMgr> TakeStoredManifest();
  void WriteGateMarks(FileMgr& manifest);
  // Marks the damaged files the check must fetch; false (a patch error) when the manifest cannot be written.
  bool VerifyStoreBeforeCheck();
  bool MarkStoreUpdating();  // false: a patch error
  void EndStoreUpdate();

  // ---- instance fields, in declaration order ----
  bool USE_REGETHTTP = false;  // resumable downloads; nothing turns it on
  std::shared_ptr<RegetHttp> m_CurRegetHttp;
  std::string m_SubDirName;
  std::shared_ptr<FileMgr> serverFileMgr, localFileMgr, packFileMgr;  // local may be the packaged one
  engine::Ref<engine::Text> m_Tip, m_Title, m_Text_Error;
  engine::Ref<engine::Slider> m_Slider_Cur, m_Slider_Total;
  engine::Ref<engine::Text> m_Text_CurProgress, m_Text_TotalProgress;
  engine::Ref<engine::SceneObject> m_NetWorkAlert, m_QuitAlert, m_ForceQuitAlert;
  engine::Ref<engine::Text> m_AlertText1;
  engine::Ref<engine::SceneObject> m_AlertText2, m_AlertKeepOn, m_AlertCancel;
  engine::Ref<engine::SceneObject> m_FullCarema;  // spelled as given
  LoadState state = LoadState::Idle;
  std::int32_t m_TotalPatchCount = 0, m_CurPatchCount = 0, m_TotalBytes = 0, m_CurBytes = 0,
               m_PreBytes = 0, m_CurPatchSize = 0;
  float m_ResetTime = 0;
  engine::Ref<engine::Text> m_VersionText;
  float m_Timer = 0;
  std::int32_t m_GetServerIniFailCounter = 0;
  std::int32_t m_CurrentDownloadFilesCount = 0;
  std::int32_t m_ServerResVersion = -1, m_ServerLauncherVersion = -1;
  engine::Ref<engine::SceneObject> m_LauncherUi;
  float m_LoadingTimeOut;
  float m_PreProgress = -1;
  std::int64_t m_PreBytesReceived = 0;  // the download's bytes received when progress last counted
  // The slowest transfer the stall check counts as progress.
  static constexpr float kStallFloorBytesPerSecond = 1024;
  float m_LoadingProgressCheckTimer = 0;
  std::string m_WtSubPath, m_WtFname;
  float m_MobileScreenFitTime = 0;
  std::shared_ptr<engine::DownloadObject> m_CurWebLoad;
  bool m_WinAutoSetWinSize = true;
  std::int32_t m_PatchErrorsInARow = 0;  // patch errors with no file verified in between
  float m_PatchRestartTime = 0;          // real time of the next restart once they back off; 0 none
  std::shared_ptr<StoreWatch> m_StoreWatch;  // the store's self-check, made on first use

  static float TIMEOUT_CHECKER;  // stall limit of a download in seconds
};

// Registers the launcher's component types with the engine.
void RegisterLauncherComponents();

}  // namespace Launcher
