// bench_manifest: the patch manifest at 1,000, 10,000 and 100,000 entries.
// Phases: parse the server's manifest, compare it with the local one and mark
// (half of the files changed), write the marked local manifest, the first
// look-up by name in each (a walk: a manager indexes its entries once its
// walks have read as many slots as that, so within the look-ups that follow),
// then the look-ups a download makes per file,
// for every marked file in turn (the next marked file, its server size, its
// server entry, its state set back, its sign and size taken from the
// server's). Each size runs one warm-up and then a number of trials; the
// median of the trials is reported beside every trial's time. Parsing is the
// baseline in the same run. `--quick` runs one trial at 1,000 entries only.
// Goals (printed, not enforced):
//   - compare + write at most 2 x parse at 100,000 entries: bringing a store up
//     to date must cost no more than a small multiple of reading the manifest;
//   - the cost per entry at 100,000 within 1.3 x that at 10,000: every phase
//     grows linearly, with no look-up that walks the list per entry;
//   - the look-ups' cost per file at 100,000 entries within 3 x that at 1,000
//     (each also printed against parsing's cost per entry in the same run): a
//     download's bookkeeping per file must not grow with the manifest, as a
//     walk per look-up would (100 x here); what growth remains comes from
//     reading a tree 100 times larger in memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Log.h"

namespace {

using Clock = std::chrono::steady_clock;
using Launcher::FileMgr;

struct Phases {
  std::vector<double> parse, compare, flush, index, lookups;  // milliseconds per trial
  int files = 0;                                       // files the look-ups went through
};

// A manifest of `count` files; with `changed`, every second file has another sign.
std::string ManifestText(int count, bool changed) {
  std::string text = "{\"Size\":0,\"VerNum\":3,\"Files\":[";
  for (int i = 0; i < count; ++i) {
    const std::string sign = engine::crypto::Md5Hex(std::to_string(changed && i % 2 == 0 ? -i : i));
    if (i > 0) text += ',';
    text += "{\"NM\":\"bundle_" + std::to_string(i) + ".orbel\",\"SD\":\"/\",\"SI\":\"" + sign +
            "\",\"ST\":0,\"SZ\":" + std::to_string(1000 + i) + "}";
  }
  return text + "]}";
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The first look-up in each manager: one that finds an entry both list in
// their first slot, so that no walk reads further.
void IndexBoth(const FileMgr& local, const FileMgr& server) {
  const std::string first = "bundle_0.orbel";
  if (!local.GetFile("/", first) || !server.GetFile("/", first)) throw std::runtime_error("BENCH: no " + first);
}

// The look-ups of a download, file after file, until no file is marked;
// returns the number of files.
int DownloadLookUps(FileMgr& local, const FileMgr& server) {
  int files = 0;
  std::string subDir;
  std::int64_t sizes = 0;
  while (const std::optional<std::string> name = local.GetUpdateFilePath(subDir)) {
    sizes += server.GetFileSizeFromConfig(subDir, *name);
    if (!server.GetFile(subDir, *name)) throw std::runtime_error("BENCH: " + *name + " is not on the server");
    local.SetFileState(subDir, *name, FileMgr::FileState::None);
    local.UpdateFileInfor(subDir, *name, server);
    ++files;
  }
  if (sizes <= 0) throw std::runtime_error("BENCH: no file was looked up");
  return files;
}

void Trial(const std::string& local, const std::string& server, const std::string& path,
           Phases* phases) {
  FileMgr serverMgr;
  auto start = Clock::now();
  serverMgr.InitWithString(server);
  const double parse = MillisecondsSince(start);
  FileMgr localMgr;
  localMgr.InitWithString(local);
  std::int32_t total = 0;
  start = Clock::now();
  FileMgr::FileMgrFastCompare(localMgr, serverMgr, total, true);
  const double compare = MillisecondsSince(start);
  start = Clock::now();
  localMgr.FlushConfig(path);
  const double flush = MillisecondsSince(start);
  start = Clock::now();
  IndexBoth(localMgr, serverMgr);
  const double index = MillisecondsSince(start);
  start = Clock::now();
  const int files = DownloadLookUps(localMgr, serverMgr);
  const double lookups = MillisecondsSince(start);
  if (!phases) return;  // the warm-up
  phases->parse.push_back(parse);
  phases->compare.push_back(compare);
  phases->flush.push_back(flush);
  phases->index.push_back(index);
  phases->lookups.push_back(lookups);
  phases->files = files;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintPhase(const char* name, int count, const std::vector<double>& times) {
  std::printf("  %-8s p50 %9.3f ms %8.1f ns/entry   trials:", name, Median(times),
              Median(times) * 1e6 / count);
  for (const double t : times) std::printf(" %.3f", t);
  std::printf("\n");
}

// Nanoseconds of look-ups per downloaded file (median trial).
double LookUpsPerFile(const Phases& p) { return Median(p.lookups) * 1e6 / p.files; }

Phases Run(int count, int trials, const std::string& path) {
  const std::string local = ManifestText(count, false);
  const std::string server = ManifestText(count, true);
  Trial(local, server, path, nullptr);
  Phases phases;
  for (int i = 0; i < trials; ++i) Trial(local, server, path, &phases);
  std::printf("%d entries (%d trials after 1 warm-up)\n", count, trials);
  PrintPhase("parse", count, phases.parse);
  PrintPhase("compare", count, phases.compare);
  PrintPhase("flush", count, phases.flush);
  PrintPhase("first", count, phases.index);  // the first look-up in each
  std::printf("  %-8s p50 %9.3f ms %8.1f ns/file over %d files, %.2f x parse per entry   trials:", "look-ups",
              Median(phases.lookups), LookUpsPerFile(phases), phases.files,
              LookUpsPerFile(phases) / (Median(phases.parse) * 1e6 / count));
  for (const double t : phases.lookups) std::printf(" %.3f", t);
  std::printf("\n");
  return phases;
}

double PerEntry(const Phases& p, int count) {
  return (Median(p.parse) + Median(p.compare) + Median(p.flush)) / count;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  // --quick: one trial at 1,000 entries only, so that CI can run it without judging a figure.
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  if (argc > 2 || (argc == 2 && !quick)) {
    std::fprintf(stderr, "usage: bench_manifest [--quick]\n");
    return 2;
  }
  engine::SetLogMirror(false);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_manifest";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "files.ini").string();

  if (quick) {
    Run(1000, 1, path);
    std::filesystem::remove_all(folder);
    return 0;
  }
  const Phases small = Run(1000, 25, path);
  const Phases mid = Run(10000, 15, path);
  const Phases big = Run(100000, 9, path);

  const double work = (Median(big.compare) + Median(big.flush)) / Median(big.parse);
  std::printf("(compare + flush) / parse at 100000: %.2f   goal <= 2.00: %s\n", work,
              Verdict(work <= 2.0));
  const double growth = PerEntry(big, 100000) / PerEntry(mid, 10000);
  std::printf("per-entry cost 100000 / 10000: %.2f (parse %.2f, compare %.2f, flush %.2f)"
              "   goal <= 1.30: %s\n",
              growth, Median(big.parse) / Median(mid.parse) / 10,
              Median(big.compare) / Median(mid.compare) / 10,
              Median(big.flush) / Median(mid.flush) / 10, Verdict(growth <= 1.3));
  const double parseSmall = Median(small.parse) * 1e6 / 1000;
  const double parseBig = Median(big.parse) * 1e6 / 100000;
  const double lookUpGrowth = LookUpsPerFile(big) / LookUpsPerFile(small);
  std::printf("look-ups per file 100000 / 1000: %.2f (%.1f ns against %.1f ns; against parse per entry %.2f x"
              " and %.2f x)   goal <= 3.00: %s\n",
              lookUpGrowth, LookUpsPerFile(big), LookUpsPerFile(small), LookUpsPerFile(big) / parseBig,
              LookUpsPerFile(small) / parseSmall, Verdict(lookUpGrowth <= 3.0));
  std::filesystem::remove_all(folder);
  return 0;
}
