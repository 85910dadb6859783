// Stand-ins for the launcher operations whose own files come with the
// configuration check, the loading screen, the download and the hand-over.
// Each keeps the contract the state machine relies on, and no more, so that
// a start-up runs from the first frame through the loading screen and the
// check to Finished:
//   - the loading screen is the scene's own copy "launcherui", bound by path;
//   - the configuration always loads and the version numbers always match;
//   - a started file download makes no progress (the watchdog restarts it);
//   - the hand-over only logs.
#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Values.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Launcher {
namespace {

template <class T>
T* NodeComponent(engine::SceneObject& root, const char* path) {
  engine::SceneObject* node = root.GetTransform().Find(path);
  return node ? node->GetComponent<T>() : nullptr;
}

}  // namespace

// ---- configuration check -----------------------------------------------------

void LauncherMain::InitUpdate() {
  engine::Log("CCCTimee >>> " + engine::FormatNumber(engine::Time::TimeSinceStart()));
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

engine::Routine LauncherMain::loadConfig() {
  co_await engine::NextFrame{};
  USE_CDN_IP = false;
  m_GetServerIniFailCounter = 0;
  SetState(LoadState::CheckGameVersion);
}

engine::Routine LauncherMain::loadServerFileMgr() {
  co_await engine::NextFrame{};
  if (static_cast<std::int32_t>(state) > 99) co_return;
  m_GetServerIniFailCounter = 0;
  SetState(LoadState::ReflectionDll);
}

void LauncherMain::CheckUpdateState() { SetState(LoadState::ReflectionDll); }

// ---- loading screen ----------------------------------------------------------

engine::Routine LauncherMain::RefreshBgCamera() {
  co_await engine::NextFrame{};
  SetState(LoadState::RefreshLauncherUi);
}

engine::Routine LauncherMain::ReLoadLoadingUi() {
  co_await engine::NextFrame{};
  m_LauncherUi = engine::SceneObject::Find("launcherui");
  InitLoadingUi();
}

void LauncherMain::InitLoadingUi() {
  if (!m_LauncherUi) m_LauncherUi = engine::SceneObject::Find("launcherui");
  if (engine::SceneObject* ui = m_LauncherUi.Get()) {
    engine::Transform& t = ui->GetTransform();
    m_Tip = NodeComponent<engine::Text>(*ui, "Loading/TipStr");
    m_Title = NodeComponent<engine::Text>(*ui, "Loading/Text");
    m_Text_Error = NodeComponent<engine::Text>(*ui, "Loading/Text_Error");
    m_Slider_Cur = NodeComponent<engine::Slider>(*ui, "Loading/Slider_Cur");
    m_Slider_Total = NodeComponent<engine::Slider>(*ui, "Loading/Slider_Total");
    m_Text_CurProgress = NodeComponent<engine::Text>(*ui, "Loading/Text_CurProgress");
    m_Text_TotalProgress = NodeComponent<engine::Text>(*ui, "Loading/Text_TotalProgress");
    m_NetWorkAlert = t.Find("NetWorkAlert");
    m_QuitAlert = t.Find("QuitAlert");
    m_ForceQuitAlert = t.Find("ForceQuitAlert");
    for (auto* dialog : {m_NetWorkAlert.Get(), m_QuitAlert.Get(), m_ForceQuitAlert.Get()}) {
      if (dialog) dialog->SetActive(false);
    }
  }
  UpdateProgress(0);
  InitUpdate();
}

void LauncherMain::DestroyLoadingUi() {
  if (m_LauncherUi) m_LauncherUi->SetActive(false);
}

void LauncherMain::SetTitle(const std::string& str) {
  if (m_Title) m_Title->text = str;
}

void LauncherMain::SetTip(const std::string& str) {
  if (m_Tip) m_Tip->text = str;
}

void LauncherMain::SetError(const std::string& str) { SetError(str, str); }

void LauncherMain::SetError(const std::string& str, const std::string& logstring) {
  if (m_Text_Error) m_Text_Error->text = str;
  if (!logstring.empty()) engine::LogError(logstring);
}

void LauncherMain::ShowRandomLogo(engine::SceneObject* /*logos*/) {}
void LauncherMain::SetChildrenFadeIn(engine::SceneObject* obj, float /*time*/) {
  if (obj) obj->SetActive(true);
}
void LauncherMain::SetChildrenFadeOut(engine::SceneObject* obj, float /*time*/) {
  if (obj) obj->SetActive(false);
}

// ---- download and verification -----------------------------------------------

void LauncherMain::BeginToLoadPath(bool /*needAsk*/) { SetState(LoadState::LoadFiles); }

void LauncherMain::DropLoadPath() {}

void LauncherMain::SwitchToInLoading(const std::string& /*subPath*/, const std::string& /*fname*/) {
  SetState(LoadState::InLoading);
  m_LoadingProgressCheckTimer = 1;
  m_PreProgress = -1;
  m_LoadingTimeOut = TIMEOUT_CHECKER;
}

void LauncherMain::UpdateProgress(float progress) {
  if (m_Slider_Cur) m_Slider_Cur->SetValue(progress);
}

void LauncherMain::SetTotalProgress() {
  if (m_Slider_Total && m_TotalBytes > 0) {
    m_Slider_Total->SetValue(static_cast<float>(m_CurBytes) / static_cast<float>(m_TotalBytes));
  }
}

void LauncherMain::VerifySavedFile(const std::string& subPath, const std::string& fname, int /*length*/,
                                   const std::string& /*furl*/) {
  if (localFileMgr) localFileMgr->SetFileState(subPath, fname, FileMgr::FileState::None);
  ++m_CurrentDownloadFilesCount;
  SetState(LoadState::LoadFiles);
}

void LauncherMain::DeleteDownLoadTempFile(const std::string& /*subPath*/, const std::string& /*fname*/) {}

// ---- hand-over -----------------------------------------------------------------

std::string LauncherMain::GetLocalFileHost() { return "file:///"; }

engine::Routine LauncherMain::loadDllScript() {
  engine::Log("LauncherMain: hand-over to the game module (not loaded in this build)");
  co_return;
}

}  // namespace Launcher
