// LauncherMainProbe: the tests' access to the launcher's private state and
// operations (the launcher's one friend). Shared by every launcher test file,
// so that the struct has one definition in the test binary.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/LauncherMain.h"
#include "launcher/RegetHttp.h"
#include "platform/net/DownloadObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Launcher {

// Opens LauncherMain's private fields and methods to the tests through static functions that take
// the launcher and keep no state of their own. Accessors that return a reference let a test write
// a field as well as read it, so it can put the launcher into a situation without running the
// transitions that lead there. Bound scene nodes come back as plain pointers, and a test compares
// them with null to learn whether the loading screen has bound them yet.
struct LauncherMainProbe {
  // ---- the spine, the check and the download ----
  static LoadState& State(LauncherMain& l) { return l.state; }
  // Holds the moment of the retry on the clock, not the seconds left: an error state armed with
  // 0.5 s leaves the current time plus 0.5 here. Tests write 0 to leave no retry pending.
  static float& ResetTime(LauncherMain& l) { return l.m_ResetTime; }
  static std::int32_t& FailCounter(LauncherMain& l) { return l.m_GetServerIniFailCounter; }
  static std::string& SubDir(LauncherMain& l) { return l.m_SubDirName; }
  static engine::Text* VersionText(LauncherMain& l) { return l.m_VersionText.Get(); }
  static float& LoadingTimeOut(LauncherMain& l) { return l.m_LoadingTimeOut; }
  static float& CheckTimer(LauncherMain& l) { return l.m_LoadingProgressCheckTimer; }
  static std::int32_t& DownloadedCount(LauncherMain& l) { return l.m_CurrentDownloadFilesCount; }
  static std::int32_t& CurPatchSize(LauncherMain& l) { return l.m_CurPatchSize; }
  static std::int32_t& TotalPatchCount(LauncherMain& l) { return l.m_TotalPatchCount; }
  static std::int32_t& CurPatchCount(LauncherMain& l) { return l.m_CurPatchCount; }
  static std::int32_t& TotalBytes(LauncherMain& l) { return l.m_TotalBytes; }
  static std::int32_t& CurBytes(LauncherMain& l) { return l.m_CurBytes; }
  static std::int32_t& PreBytes(LauncherMain& l) { return l.m_PreBytes; }
  static bool& WinAutoSetWinSize(LauncherMain& l) { return l.m_WinAutoSetWinSize; }
  // Returns the pointer itself by reference, so a test can replace the manifest, reset it or check
  // it for null. With plain auto the caller would get a copy, and an assignment would not reach
  // the launcher.
  static auto& LocalManifest(LauncherMain& l) { return l.localFileMgr; }
  static auto& ServerManifest(LauncherMain& l) { return l.serverFileMgr; }
  // Bytes received by the running download (engine object or resumable job); -1 without one.
  static std::int64_t BytesReceived(const LauncherMain& l) {
    // The engine download is asked first, so it wins if both pointers are set. The -1 keeps "no
    // download" apart from a download that has received 0 bytes so far.
    if (l.m_CurWebLoad) return l.m_CurWebLoad->BytesReceived();
    return l.m_CurRegetHttp ? l.m_CurRegetHttp->m_BytesReceived.load() : -1;
  }

  // ---- the loading screen's bound nodes ----
  static engine::Text* Tip(LauncherMain& l) { return l.m_Tip.Get(); }
  static engine::Text* Title(LauncherMain& l) { return l.m_Title.Get(); }
  static engine::Text* ErrorLine(LauncherMain& l) { return l.m_Text_Error.Get(); }
  static engine::Slider* SliderCur(LauncherMain& l) { return l.m_Slider_Cur.Get(); }
  static engine::Slider* SliderTotal(LauncherMain& l) { return l.m_Slider_Total.Get(); }
  static engine::Text* CurProgressText(LauncherMain& l) { return l.m_Text_CurProgress.Get(); }
  static engine::Text* TotalProgressText(LauncherMain& l) { return l.m_Text_TotalProgress.Get(); }
  static engine::SceneObject* QuitAlert(LauncherMain& l) { return l.m_QuitAlert.Get(); }
  static engine::SceneObject* ForceQuitAlert(LauncherMain& l) { return l.m_ForceQuitAlert.Get(); }
  static engine::SceneObject* NetWorkAlert(LauncherMain& l) { return l.m_NetWorkAlert.Get(); }
  static engine::Text* AlertText1(LauncherMain& l) { return l.m_AlertText1.Get(); }
  static engine::SceneObject* AlertText2(LauncherMain& l) { return l.m_AlertText2.Get(); }
  static engine::SceneObject* AlertKeepOn(LauncherMain& l) { return l.m_AlertKeepOn.Get(); }
  static engine::SceneObject* AlertCancel(LauncherMain& l) { return l.m_AlertCancel.Get(); }

  // ---- the loading screen's private operations ----
  static void InitLoadingUi(LauncherMain& l) { l.InitLoadingUi(); }
  static void DestroyLoadingUi(LauncherMain& l) { l.DestroyLoadingUi(); }
  static void SetTitle(LauncherMain& l, const std::string& str) { l.SetTitle(str); }
  static void SetTip(LauncherMain& l, const std::string& str) { l.SetTip(str); }
  static void SetError(LauncherMain& l, const std::string& str) { l.SetError(str); }
  static void SetError(LauncherMain& l, const std::string& str, const std::string& logstring) {
    l.SetError(str, logstring);
  }
};

}  // namespace Launcher
