// LauncherMain: the download phase — the cellular question, one file at a
// time through the engine's download object (or a resumable job), the MD5
// check against the server manifest, the batched manifest writes and both
// progress bars. A saved file reaches its final name whole (saves go through
// a temporary file) but before its MD5 check, as a resumable job's file does
// up to a second before the check sees it; a file that fails its check is
// removed from the store at once. The loaders use a store file only when the
// local manifest lists it as verified with its MD5 (GetStoreOrPackagedUrl).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/RegetHttp.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/DownloadObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Launcher {
namespace {

std::string BlanksAsPercent20(std::string text) {
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3)) {
    text.replace(at, 1, "%20");
  }
  return text;
}

void Show(const engine::Ref<engine::SceneObject>& node, bool on) {
  if (node) node->Activate(on);
}

void RemoveIfPresent(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// A byte count kept in 32 bits, saturating instead of wrapping.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- asking before downloading -------------------------------------------------

void LauncherMain::BeginToLoadPath(bool needAsk) {
  if (needAsk && engine::Application::Network() == engine::NetworkReachability::Cellular &&
      m_NetWorkAlert) {
    Show(m_NetWorkAlert, true);
    Show(m_AlertText2, false);
    if (m_AlertText1) m_AlertText1->Owner().Activate(true);
    Show(m_AlertKeepOn, true);
    Show(m_AlertCancel, true);
    if (m_AlertText1) m_AlertText1->text = "当前为流量模式，是否下载补丁？ \n补丁大小：" + GetSizeString(m_TotalBytes);
    return;
  }
  SetState(LoadState::LoadFiles);
}

void LauncherMain::DropLoadPath() {
  Show(m_AlertText2, true);
  if (m_AlertText1) m_AlertText1->Owner().Activate(true);
  Show(m_AlertKeepOn, false);
  Show(m_AlertCancel, false);
}

// ---- one file ------------------------------------------------------------------

void LauncherMain::SwitchToInLoading(const std::string& subPath, const std::string& fname) {
  m_LoadingProgressCheckTimer = 1;
  SetState(LoadState::InLoading);
  SetError("");
  m_PreProgress = -1;
  m_CurBytes = m_PreBytes;
  m_LoadingTimeOut = TIMEOUT_CHECKER;
  SetCurProgress(0);
  SetTotalProgress();
  SetTip(m_SubDirName + subPath + fname + "(" + GetSizeString(m_CurPatchSize) + ")");
  const std::string base = USE_CDN_IP ? m_CdnIp : m_CdnUrl;
  if (!USE_REGETHTTP) {
    StartRoutine(LoadAssetAndSave(base + m_SubDirName + "/android", subPath, fname));
    return;
  }
  if (localFileMgr->SetFileDownLoadSign(subPath, fname, *serverFileMgr)) {
    localFileMgr->FlushConfig(FileMgr::GetLocalSavePathOfFilesIni());
  } else {
    DeleteDownLoadTempFile(subPath, fname);
  }
  const std::string url = BlanksAsPercent20(base + m_SubDirName + "/android" + subPath + fname);
  engine::Log("Open URL:  " + url);
  const std::int32_t expected = serverFileMgr->GetFileSizeFromConfig(subPath, fname);
  m_CurRegetHttp = std::make_shared<RegetHttp>(subPath, fname, expected);
  m_CurRegetHttp->Download(url, FileMgr::GetLocalSavePath(), fname);
}

engine::Routine LauncherMain::LoadAssetAndSave(std::string url, std::string subPath, std::string fname) {
  const std::string furl = BlanksAsPercent20(url + subPath + fname);
  engine::Log("Open URL:  " + furl);
  auto download = std::make_shared<engine::DownloadObject>(furl);
  m_CurWebLoad = download;
  co_await download;
  if (download->Error().empty()) {
    UpdateProgress(1);
    const std::vector<std::uint8_t>& bytes = download->Bytes();
    try {
      SaveDownloaded(subPath, fname, bytes);
    } catch (const std::exception& e) {
      SetErrorState(LoadState::LoadPatchError, 2.0f);
      SetError("SaveFile Error : " + subPath + fname + " Exp=" + e.what());
      engine::LogError("<<<<>>>> Saveing  File  Error [保存下载内容失败!]" + subPath + fname + "  " + e.what());
      if (m_CurWebLoad == download) m_CurWebLoad.reset();
      co_return;
    }
    try {
      VerifySavedFile(subPath, fname, static_cast<int>(bytes.size()), furl);
    } catch (const std::exception& e) {
      SetErrorState(LoadState::LoadPatchError, 2.0f);
      SetError("VerifySavedFile Error : " + subPath + fname + " Exp=" + e.what());
      engine::LogError("<<<<>>>> VerifySavedFile  File  Error [校验下载内容MD5码失败!] " + subPath + fname + "  " + e.what());
    }
  } else {
    engine::Log("<<<< OPEN\u3000FAILED >>>> Loaded File " + subPath + fname);
    SetError("Download [下载文件失败!] " + furl + " Error:" + download->Error());
    SetErrorState(LoadState::LoadPatchError, 2.0f);
  }
  if (m_CurWebLoad == download) m_CurWebLoad.reset();  // released on every path
}

void LauncherMain::SaveDownloaded(const std::string& subPath, const std::string& fname,
                                  const std::vector<std::uint8_t>& bytes) {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw engine::ArgumentError("the file is larger than 2 GiB");
  }
  const auto length = static_cast<std::int32_t>(bytes.size());
  if (m_SubDirName == "AssetsBundles") {
    FileMgr::SaveToLocalFile(FileMgr::GetLocalSavePath(), subPath, fname, data, length);
  } else {
    FileMgr::SaveToLocalFileEx(FileMgr::GetLocalSavePath(), subPath, fname, data, length);
  }
}

// ---- verification ----------------------------------------------------------------

void LauncherMain::VerifySavedFile(const std::string& subPath, const std::string& fname, int length,
                                   const std::string& furl) {
  const engine::json::NodePtr entry = serverFileMgr->GetFile(subPath, fname);
  const std::optional<std::string> stored = StorePath(subPath, fname);
  if (!entry || !stored) return FailVerification(subPath, fname, std::string());
  const std::string& saved = *stored;
  const std::string md5 = FileMgr::GetMD5HashFromFile(saved);
  const std::int64_t size = FileMgr::GetFileSize(saved);
  if (md5 != entry->Get("SI")->AsString()) {
    return FailVerification(subPath, fname,
                            furl + "ServerSize: " + std::to_string(entry->Get("SZ")->AsInt64()) + "  ServerSign " +
                                entry->Get("SI")->AsString() + " \nLocalSize: " + std::to_string(size) +
                                "  LocalSign " + md5);
  }
  localFileMgr->SetFileState(subPath, fname, FileMgr::FileState::None);
  localFileMgr->UpdateFileInfor(subPath, fname, *serverFileMgr);
  if (++m_CurrentDownloadFilesCount >= m_SaveDownloadFilesNum) {
    localFileMgr->FlushConfig(FileMgr::GetLocalSavePathOfFilesIni());
    m_CurrentDownloadFilesCount = 0;
  }
  ++m_CurPatchCount;
  m_PreBytes = Clamp32(static_cast<std::int64_t>(m_PreBytes) + length);
  m_CurBytes = m_PreBytes;
  engine::Log("Loaded File " + subPath + fname);
  BeginToLoadPath(false);
}

void LauncherMain::FailVerification(const std::string& subPath, const std::string& fname, const std::string& tip) {
  const std::optional<std::string> saved = StorePath(subPath, fname);
  const bool exists = saved && std::filesystem::exists(*saved);
  if (USE_REGETHTTP && exists) DeleteDownLoadTempFile(subPath, fname);
  // A file that failed its check leaves the store now: nothing may load it.
  if (exists) RemoveIfPresent(*saved);
  if (!tip.empty()) SetTip(tip);
  SetState(m_SubDirName == "LauncherUpdate" ? LoadState::CheckLauncherUpdateVersion : LoadState::CheckGameVersion);
  SetError("File Sign Error : " + subPath + fname);
  engine::LogError("<<<<>>>> Loaded File Fail Sign Error " + subPath + fname);
}

void LauncherMain::DeleteDownLoadTempFile(const std::string& subPath, const std::string& fname) {
  if (const std::optional<std::string> saved = StorePath(subPath, fname)) RemoveIfPresent(*saved + RegetHttp::EXTENNAME);
}

std::optional<std::string> LauncherMain::StorePath(const std::string& subPath, const std::string& fname) {
  try {
    return FileMgr::PathInStore(FileMgr::GetLocalSavePath(), subPath, fname);
  } catch (const engine::ArgumentError& e) {
    engine::LogWarning(e.what());
    return std::nullopt;
  }
}

// ---- progress --------------------------------------------------------------------

void LauncherMain::UpdateProgress(float progress) {
  const auto share = static_cast<std::int64_t>(std::trunc(static_cast<float>(m_CurPatchSize) * progress));
  m_CurBytes = Clamp32(static_cast<std::int64_t>(m_PreBytes) + share);
  SetCurProgress(progress);
  SetTotalProgress();
}

void LauncherMain::SetCurProgress(float progress) {
  if (m_Slider_Cur) m_Slider_Cur->SetValue(progress);
  if (m_Text_CurProgress) m_Text_CurProgress->text = std::to_string(static_cast<int>(progress * 100)) + "%";
}

void LauncherMain::SetTotalProgress() {
  if (m_TotalBytes != 0 && m_CurBytes < m_TotalBytes) {
    // Clamped, so that counts past 2 GiB never show a negative bar.
    const float r = std::clamp(static_cast<float>(m_CurBytes) / static_cast<float>(m_TotalBytes), 0.0f, 1.0f);
    if (m_Text_TotalProgress) m_Text_TotalProgress->text = "读取中" + std::to_string(static_cast<int>(r * 100)) + "%";
    if (m_Slider_Total) m_Slider_Total->SetValue(r);
  } else if (m_Slider_Total) {
    m_Slider_Total->SetValue(1);
  }
}

std::string LauncherMain::GetSizeString(int bytes) {
  if (bytes <= 1023) return std::to_string(bytes) + "B";
  if (bytes <= 1048575) return std::to_string(bytes / 1024) + "K";
  const float megabytes = static_cast<float>(bytes) * (1.0f / 1048576.0f);
  // One decimal, halves rounded away from zero.
  const double rounded = std::floor(static_cast<double>(megabytes) * 10.0 + 0.5) / 10.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", rounded);
  return std::string(text) + "M";
}

// ---- debug aids ----------------------------------------------------------------------

engine::Routine LauncherMain::TestDownloadFile(std::string url) {
  url = BlanksAsPercent20(url);
  engine::Log("TestDownloadFile Open URL:  " + url);
  engine::DownloadObject download(url);
  co_await download;
  if (download.Error().empty()) {
    engine::Log("TestDownloadFile OK length=" + std::to_string(download.Bytes().size()));
  } else {
    engine::LogError("TestDownloadFile Error:" + download.Error());
  }
}

void LauncherMain::DeleteFile(const std::string& path, const std::string& name) { RemoveIfPresent(path + "//" + name); }

}  // namespace Launcher
