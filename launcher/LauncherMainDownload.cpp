// LauncherMain: the download phase — the cellular question, one file at a
// time through the engine's download object (or a resumable job), the MD5
// check against the server manifest, the batched manifest writes and both
// progress bars. In engine mode the body is written, as it arrives, into a
// new file of the store's temporary folder (an unnamed one where the system
// has them) while its MD5 is taken; only a body whose MD5 equals the
// server's sign gets its final name, and one that differs is dropped. A
// resumable job's file reaches its final name up to a second before the
// check sees it; one that fails its check is removed from the store at once. The loaders use a store file only when the
// local manifest lists it as verified with its MD5 (GetStoreOrPackagedUrl).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/RegetHttp.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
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

// Deletes the store's file `subPath` + `fname` + `suffix` (or a link in its
// place) without following a link on the way; true when one was deleted. A
// name the path check refuses deletes nothing.
bool RemoveFromStore(const std::string& subPath, const std::string& fname, const std::string& suffix = {}) {
  try {
    const std::string relative = FileMgr::PathInStore("", subPath, fname + suffix).substr(1);
    return engine::RemoveFileBeneath(FileMgr::GetLocalSavePath(), relative);
  } catch (const engine::Error& e) {
    engine::LogWarning(e.what());
    return false;
  }
}

// The failure tip of a file whose sign differs from the server entry's;
// "" without an entry (no tip); nullopt when the signs are equal.
std::optional<std::string> SignMismatch(const FileMgr& server, const std::string& subPath, const std::string& fname,
                                        const std::string& furl, std::int64_t localSize, const std::string& md5) {
  const engine::json::NodePtr entry = server.GetFile(subPath, fname);
  if (!entry) return std::string();
  if (md5 == entry->Get("SI")->AsString()) return std::nullopt;
  return furl + "ServerSize: " + std::to_string(entry->Get("SZ")->AsInt64()) + "  ServerSign " +
         entry->Get("SI")->AsString() + " \nLocalSize: " + std::to_string(localSize) + "  LocalSign " + md5;
}

// A byte count kept in 32 bits, saturating instead of wrapping.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- the body's file ----------------------------------------------------------------

// The file that one download's body is written to, in the store's temporary
// folder: an unnamed file where the system has them (it vanishes unless
// named, so a failure or a crash leaves nothing behind), else a file created
// exclusively and never through a symbolic link, under a name no other file
// of this process takes, removed when this goes unless it was moved.
class TempBodyFile {
 public:
  TempBodyFile();
  ~TempBodyFile();
  TempBodyFile(const TempBodyFile&) = delete;
  TempBodyFile& operator=(const TempBodyFile&) = delete;

  // A descriptor of the file, open for reading and writing, that the download takes over.
  int DescriptorForDownload();
  // Names the file in error texts.
  const std::string& Name() const { return path_; }
  // Gives the file its final name in the store (once its MD5 matched).
  void MoveIntoStore(std::string_view subDir, std::string_view fname);
  // Drops the file now.
  void Discard();

 private:
  engine::FileDescriptor unnamed_;  // kept open while the download runs: the file lives with it
  std::string path_;                // the named file (or the folder of the unnamed one)
  int fd_ = -1;                     // a named file's descriptor until the download takes it
  bool done_ = false;               // moved or dropped: nothing left to remove
};

TempBodyFile::TempBodyFile() {
  const std::string folder = FileMgr::GetLocalTempPath();
  unnamed_ = engine::OpenUnnamedFile(folder);
  if (unnamed_.Get() >= 0) {
    path_ = folder + " (an unnamed file)";
    return;
  }
  static unsigned counter = 0;
  bool folderMade = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".body";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      path_ = path;
      return;
    }
    if (errno == ENOENT && !folderMade) {  // the folder is made on the first use of a check
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) throw engine::IoError("FileMgr: [" + folder + "] cannot create the folder: " + error.message());
      folderMade = true;
    } else if (errno != EEXIST) {
      throw engine::IoError("FileMgr: [" + path + "] cannot create: " + std::strerror(errno));
    }
  }
  throw engine::IoError("FileMgr: [" + folder + "] no free name for a temporary file");
}

TempBodyFile::~TempBodyFile() {
  if (fd_ >= 0) ::close(fd_);
  if (unnamed_.Get() < 0 && !done_) ::unlink(path_.c_str());
}

int TempBodyFile::DescriptorForDownload() {
  if (unnamed_.Get() < 0) return std::exchange(fd_, -1);
  const int fd = ::fcntl(unnamed_.Get(), F_DUPFD_CLOEXEC, 0);  // this one stays open: the file lives with it
  if (fd < 0) throw engine::IoError("FileMgr: [" + path_ + "] cannot share the descriptor: " + std::strerror(errno));
  return fd;
}

void TempBodyFile::MoveIntoStore(std::string_view subDir, std::string_view fname) {
  if (unnamed_.Get() >= 0) {
    FileMgr::LinkIntoStore(unnamed_.Get(), subDir, fname);
  } else {
    FileMgr::MoveIntoStore(path_, subDir, fname);
  }
  done_ = true;
}

void TempBodyFile::Discard() {
  if (unnamed_.Get() >= 0) {
    unnamed_ = engine::FileDescriptor();
  } else {
    RemoveIfPresent(path_);
  }
  done_ = true;
}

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
  m_PreBytesReceived = 0;  // the new download's bytes count from zero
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
  if (!localFileMgr || !serverFileMgr) {
    engine::LogError("LauncherMain: cannot start " + subPath + fname + ": no " +
                     (serverFileMgr ? "local" : "server") + " manifest is loaded");
    SetErrorState(LoadState::LoadPatchError, 2.0f);
    return;
  }
  if (localFileMgr->SetFileDownLoadSign(subPath, fname, *serverFileMgr)) {
    if (!FlushLocalManifest()) return;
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
  std::unique_ptr<TempBodyFile> temp;  // removed when the routine ends, also when it is stopped
  engine::DownloadObject::Options options;
  try {
    temp = std::make_unique<TempBodyFile>();
    options.bodyFile = temp->DescriptorForDownload();
  } catch (const std::exception& e) {
    ReportSaveError(subPath, fname, e.what());
    co_return;
  }
  options.expectedSize = m_CurPatchSize;
  options.networkOnly = true;  // the CDN's address comes from the server: never a local file
  options.bodyFileName = temp->Name();
  auto download = std::make_shared<engine::DownloadObject>(furl, std::move(options));
  m_CurWebLoad = download;
  co_await download;
  if (download->WriteFailed()) {
    ReportSaveError(subPath, fname, download->Error());
  } else if (download->Error().empty()) {
    UpdateProgress(1);
    StoreDownloaded(subPath, fname, furl, *download, *temp);
  } else {
    engine::Log("<<<< OPEN\u3000FAILED >>>> Loaded File " + subPath + fname);
    SetError("Download [下载文件失败!] " + furl + " Error:" + download->Error());
    SetErrorState(LoadState::LoadPatchError, 2.0f);
  }
  if (m_CurWebLoad == download) m_CurWebLoad.reset();  // released on every path
}

// The save of a streamed body (its bytes already lie in `tempFile`), then its
// verification: the MD5 taken while it was written against the server's
// sign; a match moves the file to its final name and marks it.
void LauncherMain::StoreDownloaded(const std::string& subPath, const std::string& fname, const std::string& furl,
                                   const engine::DownloadObject& download, TempBodyFile& temp) {
  const auto length = static_cast<std::int32_t>(download.BytesReceived());  // at most 2^31 - 1
  std::string storeSubDir;
  try {
    storeSubDir = SaveDownloaded(subPath, fname, length);
  } catch (const std::exception& e) {
    return ReportSaveError(subPath, fname, e.what());
  }
  if (ManifestsDropped(subPath, fname)) return;  // the temporary file goes with the routine
  std::optional<std::string> mismatch;
  try {
    mismatch = SignMismatch(*serverFileMgr, subPath, fname, furl, length, download.BodyMd5());
  } catch (const std::exception& e) {
    return ReportVerifyError(subPath, fname, e.what());
  }
  if (mismatch) {
    temp.Discard();  // never under its final name
    return FailVerification(subPath, fname, *mismatch);
  }
  try {
    temp.MoveIntoStore(storeSubDir, fname);
  } catch (const std::exception& e) {
    return ReportSaveError(subPath, fname, e.what());
  }
  try {
    AcceptVerified(subPath, fname, length);
  } catch (const std::exception& e) {
    ReportVerifyError(subPath, fname, e.what());
  }
}

// Logs the save of `length` bytes as the store's save does and returns the
// sub-directory the file is stored under: "/" for "AssetsBundles", whose
// save ignores the entry's sub-directory, else the entry's. Throws when the
// name would leave the store.
std::string LauncherMain::SaveDownloaded(const std::string& subPath, const std::string& fname, std::int32_t length) {
  const bool bundles = m_SubDirName == "AssetsBundles";
  const std::string storeSubDir = bundles ? "/" : subPath;
  const std::string target = FileMgr::PathInStore(FileMgr::GetLocalSavePath(), storeSubDir, fname);
  engine::Log(std::string(bundles ? "SaveToLocalFile" : "SaveToLocalFileEx") + " fullpath=" + target +
              " subDir=" + subPath + " name=" + fname + " length=" + std::to_string(length));
  return storeSubDir;
}

void LauncherMain::ReportSaveError(const std::string& subPath, const std::string& fname, const std::string& why) {
  SetErrorState(LoadState::LoadPatchError, 2.0f);
  SetError("SaveFile Error : " + subPath + fname + " Exp=" + why);
  engine::LogError("<<<<>>>> Saveing  File  Error [保存下载内容失败!]" + subPath + fname + "  " + why);
}

void LauncherMain::ReportVerifyError(const std::string& subPath, const std::string& fname, const std::string& why) {
  SetErrorState(LoadState::LoadPatchError, 2.0f);
  SetError("VerifySavedFile Error : " + subPath + fname + " Exp=" + why);
  engine::LogError("<<<<>>>> VerifySavedFile  File  Error [校验下载内容MD5码失败!] " + subPath + fname + "  " + why);
}

// ---- verification ----------------------------------------------------------------

// A state change may drop the manifests while a file is on its way: such a
// file cannot be verified and is a patch error.
bool LauncherMain::ManifestsDropped(const std::string& subPath, const std::string& fname) {
  if (serverFileMgr && localFileMgr) return false;
  engine::LogError("LauncherMain: cannot verify " + subPath + fname + ": no " +
                   (serverFileMgr ? "local" : "server") + " manifest is loaded");
  SetErrorState(LoadState::LoadPatchError, 2.0f);
  return true;
}

void LauncherMain::VerifySavedFile(const std::string& subPath, const std::string& fname, int length,
                                   const std::string& furl) {
  if (ManifestsDropped(subPath, fname)) {
    RemoveFromStore(subPath, fname);
    return;
  }
  const std::optional<std::string> stored = StorePath(subPath, fname);
  if (!serverFileMgr->GetFile(subPath, fname) || !stored) return FailVerification(subPath, fname, std::string());
  const std::string& saved = *stored;
  const std::string md5 = FileMgr::GetMD5HashFromFile(saved);
  const std::int64_t size = FileMgr::GetFileSize(saved);
  if (const auto mismatch = SignMismatch(*serverFileMgr, subPath, fname, furl, size, md5)) {
    return FailVerification(subPath, fname, *mismatch);
  }
  AcceptVerified(subPath, fname, length);
}

// A file whose sign matched: marked done, counted, and the next file taken.
void LauncherMain::AcceptVerified(const std::string& subPath, const std::string& fname, int length) {
  localFileMgr->SetFileState(subPath, fname, FileMgr::FileState::None);
  localFileMgr->UpdateFileInfor(subPath, fname, *serverFileMgr);
  m_PatchErrorsInARow = 0;
  bool written = true;
  if (++m_CurrentDownloadFilesCount >= m_SaveDownloadFilesNum) {
    written = FlushLocalManifest();  // a failed write is a patch error, retried at the restart
    if (written) m_CurrentDownloadFilesCount = 0;
  }
  ++m_CurPatchCount;
  m_PreBytes = Clamp32(static_cast<std::int64_t>(m_PreBytes) + length);
  m_CurBytes = m_PreBytes;
  engine::Log("Loaded File " + subPath + fname);
  if (written) BeginToLoadPath(false);
}

void LauncherMain::FailVerification(const std::string& subPath, const std::string& fname, const std::string& tip) {
  // A file that failed its check leaves the store now: nothing may load it.
  if (RemoveFromStore(subPath, fname) && USE_REGETHTTP) DeleteDownLoadTempFile(subPath, fname);
  if (!tip.empty()) SetTip(tip);
  // A failed round counts as a patch error does: past the third in a row the re-check waits.
  ArmPatchErrorWait();
  SetState(m_SubDirName == "LauncherUpdate" ? LoadState::CheckLauncherUpdateVersion : LoadState::CheckGameVersion);
  SetError("File Sign Error : " + subPath + fname);
  engine::LogError("<<<<>>>> Loaded File Fail Sign Error " + subPath + fname);
}

void LauncherMain::DeleteDownLoadTempFile(const std::string& subPath, const std::string& fname) {
  RemoveFromStore(subPath, fname, RegetHttp::EXTENNAME);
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
