// bench_update: the download phase end to end, through the startshell player
// in back-to-back mode (`run --fast --until-finished`), against the loopback
// CDN and against nginx where it starts. Two patches on a store that holds
// the sample release: (a) one large file (256 MiB), (b) many small files
// (2,000 of 8 KiB). Each patch runs one warm-up and then a number of trials;
// every trial times, from spawn to exit, the baseline — one `curl` process
// fetching every file the player fetches (the remote configuration, the
// version file, the server manifest and the patch's files; keep-alive,
// sequential, one config file listing all URLs), then one `md5sum` of them —
// and the player in engine mode, and for (a) also in resumable mode, each
// from a copy of the store. Peak resident sizes come from /usr/bin/time; the
// idle size is a player that loads the app and stops at once.
// Goals (printed, not enforced):
//   - (a) within 1.3 x the baseline in both modes;
//   - (b) within 2 x the baseline (engine mode);
//   - peak resident size: engine mode at most idle + 1.1 x the largest file,
//     resumable mode at most idle + 2 MiB.
// Also printed: (b) at the player's fixed 60 frames per second, and a short
// sample of (b) in resumable mode.
//
//   bench_update [--quick] [--big-mib N] [--files N] [--file-kib N] [--trials N]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "examples/SampleRelease.h"
#include "platform/engine/Log.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using bench::ChildRun;

constexpr const char* kPlayer = STARTSHELL_PLAYER_PATH;
constexpr double kMiB = 1048576.0;

struct Sizes {
  int bigMiB = 256;       // (a): the one large file
  int smallFiles = 2000;  // (b): how many small files
  int smallKiB = 8;       // (b): the size of each
  int trials = 3;         // timed trials after the warm-up
};

int PositiveArg(int argc, char** argv, int& i) {
  const int value = i + 1 < argc ? std::atoi(argv[++i]) : 0;
  if (value <= 0) throw std::invalid_argument(std::string(argv[i]) + " needs a positive number");
  return value;
}

// Sizes from the command line: --quick for a short run, or each size by itself.
Sizes ParseSizes(int argc, char** argv) {
  Sizes s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") {
      s = Sizes{16, 200, 8, 2};
    } else if (a == "--big-mib") {
      s.bigMiB = PositiveArg(argc, argv, i);
    } else if (a == "--files") {
      s.smallFiles = PositiveArg(argc, argv, i);
    } else if (a == "--file-kib") {
      s.smallKiB = PositiveArg(argc, argv, i);
    } else if (a == "--trials") {
      s.trials = PositiveArg(argc, argv, i);
    } else {
      throw std::invalid_argument("unknown option " + a +
                                  " (bench_update [--quick] [--big-mib N] [--files N] [--file-kib N] [--trials N])");
    }
  }
  return s;
}

// Deterministic bytes that do not compress, different for each seed.
std::string Noise(std::size_t bytes, std::uint64_t seed) {
  std::string out(bytes, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (i % 8 == 0) x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    out[i] = static_cast<char>(x >> (8 * (i % 8)));
  }
  return out;
}

// A patch to download: the files release 2 adds to the sample release.
struct Release {
  std::string label;
  std::map<std::string, std::string> files;
  bool timeResumable = true;  // whether resumable mode runs every trial
};

Release BigRelease(const Sizes& s) {
  Release r;
  r.label = "(a) one " + std::to_string(s.bigMiB) + " MiB file";
  r.files["big.bin"] = Noise(static_cast<std::size_t>(s.bigMiB) * 1048576, 0);
  return r;
}

Release SmallRelease(const Sizes& s) {
  Release r;
  r.label = "(b) " + std::to_string(s.smallFiles) + " files of " + std::to_string(s.smallKiB) + " KiB";
  for (int i = 0; i < s.smallFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "small_%05d.bin", i);
    r.files[name] = Noise(static_cast<std::size_t>(s.smallKiB) * 1024, static_cast<std::uint64_t>(i) + 1);
  }
  r.timeResumable = false;
  return r;
}

using Target = bench::Server;

// The two app folders pointed at the server, and the store of release 1.
fs::path EngineApp(const Target& t) { return t.work / "app-engine"; }
fs::path ResumableApp(const Target& t) { return t.work / "app-resumable"; }
fs::path Store(const Target& t) { return t.work / "store-release-1"; }

// The app folder's settings with the resumable downloader switched on.
void SwitchOnResumable(const fs::path& app) {
  std::string settings = testing_support::ReadFile(app / "settings.json");
  const std::size_t end = settings.rfind('}');
  if (end == std::string::npos) throw std::runtime_error("BENCH: no settings in " + app.string());
  settings.insert(end, ",\n \"switches\": {\"resumableDownloads\": true}\n");
  testing_support::WriteFile(app / "settings.json", settings);
}

void WriteApps(const Target& t) {
  examples::WriteSampleApp(EngineApp(t), t.baseUrl + "/qh.json");
  examples::WriteSampleApp(ResumableApp(t), t.baseUrl + "/qh.json");
  SwitchOnResumable(ResumableApp(t));
}

// What the player fetches for a patch, in its order: the remote
// configuration, the version file, the server manifest, then the patch's files.
struct Fetches {
  std::vector<std::string> urls;
  int files = 0;                 // the patch's files
  std::int64_t largestBytes = 0;
};

std::string BlanksAsPercent20(std::string text) {
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3)) text.replace(at, 1, "%20");
  return text;
}

Fetches ListFetches(const Target& t, const Release& r) {
  const std::string dir = t.baseUrl + "/AssetsBundles/android/";
  Fetches f;
  f.urls = {t.baseUrl + "/qh.json", dir + "gameversion.ini", dir + "files.ini"};
  for (const auto& [name, content] : r.files) {
    f.urls.push_back(BlanksAsPercent20(dir + name));
    f.largestBytes = std::max<std::int64_t>(f.largestBytes, static_cast<std::int64_t>(content.size()));
    ++f.files;
  }
  return f;
}

// Writes release 2: the patch's files on top of the store's own copies of
// release 1, so that only the patch differs, however the sample's own files
// are built.
void WritePatchRelease(const Target& t, const Release& r) {
  std::map<std::string, std::string> files = r.files;
  for (const auto& entry : fs::directory_iterator(Store(t) / "BundleDB")) {
    const std::string name = entry.path().filename().string();
    if (name != "files.ini" && entry.is_regular_file()) files.emplace(name, testing_support::ReadFile(entry.path()));
  }
  examples::WriteSampleCdn(t.cdn, t.baseUrl, 2, files);
}

// The files of the release in the CDN tree (its two manifests aside).
int ReleaseFiles(const Target& t) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(examples::ReleaseFolder(t.cdn))) {
    const std::string name = entry.path().filename().string();
    files += name != "files.ini" && name != "gameversion.ini";
  }
  return files;
}

// ---- the runs ----------------------------------------------------------------------

// The baseline: one curl process fetching every URL over one kept-alive
// connection, one after the other, then one md5sum of the files. Its time
// is the sum of both; its peak is curl's.
ChildRun RunBaseline(const Target& t, const Fetches& f) {
  const fs::path out = t.work / "curl-out";
  fs::remove_all(out);
  fs::create_directories(out);
  std::string list;
  std::vector<std::string> sums = {"md5sum"};
  for (std::size_t i = 0; i < f.urls.size(); ++i) {
    sums.push_back((out / std::to_string(i)).string());
    list += "url = \"" + f.urls[i] + "\"\noutput = \"" + sums.back() + "\"\n";
  }
  testing_support::WriteFile(t.work / "curl-urls.txt", list);
  bench::ChildOptions curlOptions;
  curlOptions.errPath = (t.work / "curl.err").string();
  curlOptions.measurePeak = true;
  ChildRun curl = bench::RunChild(
      {"curl", "--silent", "--show-error", "--fail", "--config", (t.work / "curl-urls.txt").string()}, curlOptions);
  bench::ChildOptions md5Options;
  md5Options.outPath = (t.work / "md5sum.out").string();
  const ChildRun md5 = bench::RunChild(sums, md5Options);
  if (curl.exitCode != 0 || md5.exitCode != 0) {
    throw std::runtime_error("BENCH: the baseline failed (curl exit " + std::to_string(curl.exitCode) +
                             ", md5sum exit " + std::to_string(md5.exitCode) + "): " +
                             testing_support::ReadFile(t.work / "curl.err"));
  }
  curl.seconds += md5.seconds;
  return curl;
}

// The player on `app` with a fresh store, or a copy of the release-1 store;
// its summary line is in "player.out".
ChildRun RunPlayer(const Target& t, const fs::path& app, bool fromStore, const std::vector<std::string>& flags) {
  const fs::path data = t.work / "data";
  fs::remove_all(data);
  if (fromStore) fs::copy(Store(t), data, fs::copy_options::recursive);
  std::vector<std::string> argv = {kPlayer, "run", app.string(), "--data", data.string(), "--no-panel"};
  argv.insert(argv.end(), flags.begin(), flags.end());
  bench::ChildOptions options;
  options.outPath = (t.work / "player.out").string();
  options.errPath = (t.work / "player.err").string();
  options.measurePeak = true;
  return bench::RunChild(argv, options);
}

// Files the last player run verified, from its summary line.
int FilesVerified(const Target& t) {
  static const std::regex summary(R"(startshell: [a-z ]+: ([0-9]+) files,)");
  const std::string out = testing_support::ReadFile(t.work / "player.out");
  std::smatch match;
  return std::regex_search(out, match, summary) ? std::stoi(match[1]) : -1;
}

// A whole download to Finished (a patch from a copy of the store, unless
// `fromStore` is false), checked: `files` verified.
ChildRun Download(const Target& t, const fs::path& app, int files, std::vector<std::string> options,
                  bool fromStore = true) {
  options.insert(options.end(), {"--until-finished", "--seconds", "900"});
  const ChildRun run = RunPlayer(t, app, fromStore, options);
  const int verified = FilesVerified(t);
  if (run.exitCode != 0 || verified != files) {
    throw std::runtime_error("BENCH: the player did not download the release (exit " + std::to_string(run.exitCode) +
                             ", " + std::to_string(verified) + " of " + std::to_string(files) +
                             " files): see " + (t.work / "player.err").string());
  }
  return run;
}

// The store of release 1: a first launch that downloads the whole sample release.
void FillStore(const Target& t) {
  Download(t, EngineApp(t), ReleaseFiles(t), {"--fast"}, false);
  fs::remove_all(Store(t));
  fs::rename(t.work / "data", Store(t));
}

// The player's idle size: a run that loads the app and stops at once.
double IdlePeakMiB(const Target& t) {
  std::vector<double> peaks;
  for (int i = 0; i < 3; ++i) peaks.push_back(RunPlayer(t, EngineApp(t), false, {"--fast", "--seconds", "0.001"}).peakMiB);
  return bench::Percentile(peaks, 0.5);
}

// ---- one patch against one server ----------------------------------------------

// The trials of one kind of run.
struct Series {
  std::vector<double> seconds, peakMiB, cpuSeconds;
  void Add(const ChildRun& run) {
    seconds.push_back(run.seconds);
    peakMiB.push_back(run.peakMiB);
    cpuSeconds.push_back(run.cpuSeconds);
  }
  bool Empty() const { return seconds.empty(); }
};

struct Trials {
  Series baseline, engine, resumable;
};

void Trial(const Target& t, const Release& r, const Fetches& f, Trials* out) {
  const ChildRun baseline = RunBaseline(t, f);
  const ChildRun engine = Download(t, EngineApp(t), f.files, {"--fast"});
  std::optional<ChildRun> resumable;
  if (r.timeResumable) resumable = Download(t, ResumableApp(t), f.files, {"--fast"});
  if (!out) return;  // the warm-up
  out->baseline.Add(baseline);
  out->engine.Add(engine);
  if (resumable) out->resumable.Add(*resumable);
}

// Every timing of a series, then its CPU time (curl's alone for the baseline).
void PrintSeries(const char* label, const Series& series) {
  if (series.Empty()) return;
  bench::PrintTimings(label, series.seconds);
  if (bench::CanMeasurePeak()) {
    std::printf("  %-34s cpu p50 %.3f s (user + system)\n", "", bench::Percentile(series.cpuSeconds, 0.5));
  }
}

void PrintRatio(const char* what, const Series& ours, const Series& baseline, double goal, const char* reason) {
  const double ratio = bench::Percentile(ours.seconds, 0.5) / bench::Percentile(baseline.seconds, 0.5);
  std::printf("  %s / baseline (p50): %.2f   goal <= %.2f (%s): %s\n", what, ratio, goal, reason,
              bench::Verdict(ratio <= goal));
}

void PrintPeak(const char* mode, const Series& series, double idleMiB, double allowanceMiB, const char* allowance,
               const char* reason) {
  const double peak = bench::Largest(series.peakMiB);
  std::printf("  peak resident, %s: %.1f MiB = idle + %.1f MiB", mode, peak, peak - idleMiB);
  if (allowance) {
    std::printf("   goal <= idle + %s = %.1f MiB (%s): %s", allowance, idleMiB + allowanceMiB, reason,
                bench::Verdict(peak <= idleMiB + allowanceMiB));
  }
  std::printf("\n");
}

// Peaks beside their goals; with `goals` false, the figures alone.
void PrintMemory(const Trials& tr, const Fetches& f, double idleMiB, bool goals) {
  if (!bench::CanMeasurePeak()) {
    std::printf("  peak resident: not measured (/usr/bin/time is missing; scripts/install-deps installs it)\n");
    return;
  }
  const double largestMiB = static_cast<double>(f.largestBytes) / kMiB;
  char allowance[64];
  std::snprintf(allowance, sizeof allowance, "1.1 x %.1f MiB", largestMiB);
  PrintPeak("engine mode", tr.engine, idleMiB, 1.1 * largestMiB, goals ? allowance : nullptr,
            "the download object holds one whole file before it is saved, and nothing more");
  if (!tr.resumable.Empty()) {
    PrintPeak("resumable mode", tr.resumable, idleMiB, 2.0, goals ? "2 MiB" : nullptr,
              "the job streams to disk through a 1 MiB buffer and never holds the file");
  }
  std::printf("  (curl's own peak resident: %.1f MiB)\n", bench::Largest(tr.baseline.peakMiB));
}

Trials TimeRelease(const Target& t, const Release& r, const Fetches& f, const Sizes& s) {
  std::printf("\n%s, a patch on a store of the sample release, from the %s:\n"
              "%d URLs fetched (3, then the patch's %d), 1 warm-up + %d trials\n",
              r.label.c_str(), t.name.c_str(), static_cast<int>(f.urls.size()), f.files, s.trials);
  std::fflush(stdout);
  Trial(t, r, f, nullptr);
  Trials tr;
  for (int i = 0; i < s.trials; ++i) Trial(t, r, f, &tr);
  PrintSeries("baseline: curl + md5sum", tr.baseline);
  PrintSeries("ours, engine mode", tr.engine);
  PrintSeries("ours, resumable mode", tr.resumable);
  return tr;
}

void BenchBig(const Target& t, const Sizes& s, double idleMiB) {
  const Release r = BigRelease(s);
  WritePatchRelease(t, r);
  const Fetches f = ListFetches(t, r);
  const Trials tr = TimeRelease(t, r, f, s);
  const char* reason = "one large file is the network's and the disk's work; the launcher adds only its save and check";
  PrintRatio("engine mode", tr.engine, tr.baseline, 1.3, reason);
  PrintRatio("resumable mode", tr.resumable, tr.baseline, 1.3, reason);
  PrintMemory(tr, f, idleMiB, true);
}

// (b) at the player's fixed 60 frames per second: one run.
void PrintFixedRate(const Target& t, const Fetches& f, const Trials& tr) {
  const ChildRun run = Download(t, EngineApp(t), f.files, {"--fps", "60"});
  const double framesPerFile = run.seconds * 60 / f.files;
  std::printf("  at a fixed 60 frames per second (one run): %.3f s, %.1f files/s, %.2f frames per file, "
              "%.2f x the baseline\n", run.seconds, f.files / run.seconds, framesPerFile,
              run.seconds / bench::Percentile(tr.baseline.seconds, 0.5));
  std::printf("    the launcher starts, finishes and verifies one file at a time across frames, so at 60 frames\n"
              "    per second the frames each file takes bound the rate (at most %.0f files/s), not the network\n",
              60 / framesPerFile);
}

// (b) in resumable mode: a few seconds of it, since each file takes a second.
void PrintResumableSample(const Target& t, const Fetches& f) {
  constexpr int kSampleSeconds = 5;
  const ChildRun run = RunPlayer(t, ResumableApp(t), true, {"--fast", "--seconds", std::to_string(kSampleSeconds)});
  const int files = FilesVerified(t);
  std::printf("  resumable mode, a %d s sample: %d files verified (%.2f s per file); not timed in full:\n"
              "    the launcher looks at a resumable job once a second (its download watchdog's poll), so each\n"
              "    file takes about a second and %d files would take about %d s\n",
              kSampleSeconds, files, files > 0 ? run.seconds / files : 0.0, f.files, f.files);
}

void BenchSmall(const Target& t, const Sizes& s, double idleMiB) {
  const Release r = SmallRelease(s);
  WritePatchRelease(t, r);
  const Fetches f = ListFetches(t, r);
  const Trials tr = TimeRelease(t, r, f, s);
  PrintRatio("engine mode", tr.engine, tr.baseline, 2.0,
             "each file adds a few frames of bookkeeping: the next file's look-up, a save through a temporary "
             "file, a manifest write every 20 files");
  std::printf("  per file (p50): baseline %.2f ms, ours %.2f ms\n",
              bench::Percentile(tr.baseline.seconds, 0.5) * 1000 / f.files,
              bench::Percentile(tr.engine.seconds, 0.5) * 1000 / f.files);
  PrintMemory(tr, f, idleMiB, false);
  PrintFixedRate(t, f, tr);
  PrintResumableSample(t, f);
}

void BenchTarget(const Target& t, const Sizes& s) {
  WriteApps(t);
  examples::WriteSampleCdn(t.cdn, t.baseUrl, 1);
  FillStore(t);
  const double idleMiB = IdlePeakMiB(t);
  std::printf("\n== %s at %s\nidle player (loads the app and stops at once): peak resident %.1f MiB (p50 of 3)\n",
              t.name.c_str(), t.baseUrl.c_str(), idleMiB);
  BenchBig(t, s, idleMiB);
  BenchSmall(t, s, idleMiB);
}

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogMirror(false);
  try {
    const Sizes sizes = ParseSizes(argc, argv);
    std::printf("bench_update: ours is `startshell run <app> --data <copy of the store> --fast --until-finished "
                "--no-panel`,\ntimed from spawn to exit; the baseline is one curl process (keep-alive, sequential) "
                "fetching the same URLs,\nthen md5sum of the files; peaks and CPU times from /usr/bin/time\n");
    const fs::path work = bench::MakeWorkFolder("bench_update");
    bench::ForEachServer(work, [&](const Target& t) { BenchTarget(t, sizes); });
    fs::remove_all(work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_update: %s\n", e.what());
    return 1;
  }
}
