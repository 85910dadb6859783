// LauncherMain: the store's self-check — the verified-file gate the loaders
// ask (GetStoreOrPackagedUrl), the check of the store at a check's start,
// and the marker of an update under way (StoreRepair.h). A store file that
// the local manifest lists as verified and that is missing, not a regular
// file or holds another MD5 is marked for download again, and the manifest
// written; a local manifest with a marked entry never counts as current, so
// the check fetches the server's manifest and downloads it.
//
// Before a check the gate reads the stored manifest once and keeps it while
// the file stays the same; the check then takes that very manifest instead
// of reading it again. Files found right are not hashed again in this run
// while they stay the very files they were.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "launcher/StoreRepair.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace Launcher {

struct LauncherMain::StoreWatch {
  std::shared_ptr<FileMgr> stored;       // the stored manifest as read before a check, and its file
  std::optional<repair::FileStamp> storedStamp;
  repair::Verified verified;             // store files found right in this run
  bool storeChecked = false;             // the marker was looked at in this run
  bool markerSet = false;                // this run made the marker and has not begun to remove it
  std::jthread clearing;                 // the store's sync and the marker's removal, beside the main thread
  std::string clearingError;             // why they failed, written by `clearing`, read once it is joined

  ~StoreWatch() { JoinClearing(); }
  // Waits for the marker's removal; a failure is logged (the marker stays, and the next start checks the store).
  void JoinClearing() {
    if (clearing.joinable()) clearing.join();
    if (!clearingError.empty()) engine::LogWarning(std::exchange(clearingError, std::string()));
  }
};

namespace {

// The stored manifest, parsed; none when it is not a regular file or does not parse.
std::shared_ptr<FileMgr> ReadStoredManifest() {
  const std::string path = FileMgr::GetLocalSavePathOfFilesIni();
  if (!repair::StampOf(path)) return nullptr;
  auto stored = std::make_shared<FileMgr>();
  if (!stored->InitWithString(engine::ReadWholeFile(path))) return nullptr;
  return stored;
}

// Whether the manifest lists `file` under "/" as verified: its entry, or none.
engine::json::NodePtr VerifiedEntry(const FileMgr& manifest, const std::string& file) {
  const engine::json::NodePtr entry = manifest.GetFile("/", file);
  if (!entry || entry->Get("ST")->AsInt() != static_cast<int>(FileMgr::FileState::None)) return nullptr;
  return entry;
}

}  // namespace

LauncherMain::StoreWatch& LauncherMain::Watch() {
  if (!m_StoreWatch) m_StoreWatch = std::make_shared<StoreWatch>();
  return *m_StoreWatch;
}

std::shared_ptr<FileMgr> LauncherMain::GateManifest() {
  if (localFileMgr && localFileMgr->GetConfig()) return localFileMgr;
  StoreWatch& watch = Watch();
  const std::optional<repair::FileStamp> stamp = repair::StampOf(FileMgr::GetLocalSavePathOfFilesIni());
  if (!stamp || watch.storedStamp != stamp) {  // a text that did not parse is not read again either
    watch.stored = stamp ? ReadStoredManifest() : nullptr;
    watch.storedStamp = stamp;
  }
  return watch.stored;
}

std::shared_ptr<FileMgr> LauncherMain::TakeStoredManifest() {
  StoreWatch& watch = Watch();
  std::shared_ptr<FileMgr> stored = std::move(watch.stored);
  const bool same = stored && watch.storedStamp == repair::StampOf(FileMgr::GetLocalSavePathOfFilesIni());
  watch.storedStamp.reset();
  return same ? stored : nullptr;
}

void LauncherMain::WriteGateMarks(FileMgr& manifest) {
  const std::string path = FileMgr::GetLocalSavePathOfFilesIni();
  try {
    manifest.FlushConfig(path);
  } catch (const std::exception& e) {  // the gate still refuses the file; the next load finds it again
    engine::LogWarning(std::string("LauncherMain: the marks cannot be written: ") + e.what());
    return;
  }
  StoreWatch& watch = Watch();
  if (watch.stored.get() == &manifest) watch.storedStamp = repair::StampOf(path);
}

std::string LauncherMain::GetStoreOrPackagedUrl(const std::string& file) {
  const std::string local = FileMgr::GetLocalSavePath() + "/" + file;
  const std::string packaged = FileMgr::GetPackageDataPath("BundleDB/" + file);
  LauncherMain* self = s_Instance;
  std::optional<std::string> reason;
  try {
    const bool regular = repair::StampOf(local).has_value();  // a link or a folder counts as no file
    // Without a store file the manifest is looked at only when it is at hand: a
    // missing loaded file is found by the check's own look at the store.
    const bool inMemory = self && self->localFileMgr && self->localFileMgr->GetConfig();
    if (!regular && !inMemory) return packaged;
    const std::shared_ptr<FileMgr> manifest = self ? self->GateManifest() : ReadStoredManifest();
    const engine::json::NodePtr entry = manifest ? VerifiedEntry(*manifest, file) : nullptr;
    if (!entry) {
      if (!regular) return packaged;
      if (!manifest) {
        reason = "no local manifest can be read";
      } else {
        reason = manifest->GetFile("/", file) ? "not verified yet" : "the local manifest does not list it";
      }
    } else {
      reason = repair::Damage(local, entry->Get("SI")->AsString(), std::nullopt, self ? &self->Watch().verified : nullptr);
      if (reason && self) {
        repair::MarkForDownload(*manifest, file, local, *reason);
        self->WriteGateMarks(*manifest);
      }
    }
  } catch (const std::exception& e) {
    reason = std::string("the local manifest cannot be read: ") + e.what();
  }
  if (!reason) return GetLocalFileHost() + local;
  engine::LogWarning("LauncherMain: [" + local + "] " + *reason + ": the packaged copy is used");
  return packaged;
}

bool LauncherMain::VerifyStoreBeforeCheck() {
  StoreWatch& watch = Watch();
  const bool everything = !watch.storeChecked && repair::MarkerPresent();
  watch.storeChecked = true;
  struct Listed {
    std::string name, path, sign;
    std::int64_t size = 0;
  };
  std::vector<Listed> listed;
  const std::string store = FileMgr::GetLocalSavePath();
  auto take = [&](const engine::json::NodePtr& entry) {
    if (engine::json::IsNull(entry) || entry->Get("ST")->AsInt() != static_cast<int>(FileMgr::FileState::None)) return;
    if (entry->Get("SD")->AsString() != "/") return;
    const std::string& name = entry->Get("NM")->AsString();
    try {
      listed.push_back({name, FileMgr::PathInStore(store, "/", name), entry->Get("SI")->AsString(),
                        entry->Get("SZ")->AsInt64()});
    } catch (const engine::ArgumentError&) {  // a name that would leave the store names no store file
    }
  };
  if (everything) {
    for (const engine::json::NodePtr& entry : localFileMgr->Entries()) take(entry);
  } else {
    for (const std::string& name : repair::LoadedFiles()) take(VerifiedEntry(*localFileMgr, name));
  }
  // The files that need hashing (of the listed size, not found right before) are hashed together.
  std::vector<std::string> toHash;
  for (const Listed& file : listed) {
    const std::optional<repair::FileStamp> stamp = repair::StampOf(file.path);
    if (stamp && (!everything || stamp->bytes == file.size) && !watch.verified.Holds(file.path, file.sign)) {
      toHash.push_back(file.path);
    }
  }
  const std::vector<std::string> signs = repair::Md5OfFiles(toHash);
  std::size_t hashed = 0, damaged = 0;
  for (const Listed& file : listed) {
    std::optional<std::string> md5;
    if (hashed < toHash.size() && toHash[hashed] == file.path) md5 = signs[hashed++];
    const std::optional<std::string> reason =
        repair::Damage(file.path, file.sign, everything ? std::optional(file.size) : std::nullopt, &watch.verified, md5);
    if (!reason) continue;
    repair::MarkForDownload(*localFileMgr, file.name, file.path, *reason);
    ++damaged;
  }
  if (everything) {
    engine::LogWarning("LauncherMain: an update of the store did not end: " + std::to_string(listed.size()) +
                       " files listed as verified checked, " + std::to_string(damaged) + " found damaged");
  }
  if (damaged > 0 && !FlushLocalManifest()) return false;
  // Every verified entry is now right or marked: once that is on disk the
  // marker has served (a download sets it again).
  if (everything) EndStoreUpdate();
  return true;
}

bool LauncherMain::MarkStoreUpdating() {
  StoreWatch& watch = Watch();
  if (watch.markerSet) return true;
  watch.JoinClearing();  // an earlier removal must not take the new marker
  try {
    repair::SetMarker();
  } catch (const std::exception& e) {
    StoreFailed(repair::MarkerPath(), e.what());
    return false;
  }
  watch.markerSet = true;
  return true;
}

// The sync waits for the disk, so it runs on a thread of its own while the
// launcher goes on (to the hand-over); the marker goes only once the sync has
// returned, and the launcher's end waits for both.
void LauncherMain::EndStoreUpdate() {
  StoreWatch& watch = Watch();
  if (!watch.markerSet && !repair::MarkerPresent()) return;  // a store that was never updated has none
  watch.JoinClearing();
  watch.markerSet = false;
  watch.clearing = std::jthread([&watch, store = FileMgr::GetLocalSavePath()] {
    try {
      repair::ClearMarker(store);
    } catch (const std::exception& e) {
      watch.clearingError = e.what();
    }
  });
}

}  // namespace Launcher
