// bench_update: the download phase end to end, timed as whole processes:
// the startshell player in back-to-back mode (`run --fast --until-finished`)
// against baseline processes fetching the same URLs, interleaved trial by
// trial, against the loopback CDN and against nginx where it starts. Three
// patches on a store that holds the sample release: one large file
// (256 MiB), and many small files (2,000, then 8,000, of 8 KiB); then starts
// on the store of 8,008 entries the last leaves, and a patch of 200 files on it.
//
// A timed process runs alone from spawn to exit: its store (a copy of the
// release-1 store) and its output folder are made, and every pending write
// is flushed to disk, before it starts; what it fetched is checked after it
// exits. The baseline is one `curl` process fetching every URL the player
// fetches (the remote configuration, the version file, the server manifest,
// the patch's files; keep-alive, one after the other, from one config file),
// plus one `md5sum` of the files: the two processes' times summed. A trial
// runs every kind once, starting with another kind each trial; a warm-up
// trial comes first. Medians (p50) and ratios are printed, each beside its
// goal (printed, not enforced):
//   - the large file in engine mode: at most 1.0 x the baseline;
//   - the resumable job's own transfer of the large file (one job in a
//     process of its own, this program run with --job): at most 1.1 x curl
//     alone fetching it;
//   - 2,000 files in engine mode: at most 2 x the baseline;
//   - the player's cost per file at 8,000 files: at most 1.3 x that at 2,000
//     (a cost per file is what the player's p50 adds to that of a one-file
//     patch, timed the same way, per further file);
//   - peak resident size (from /usr/bin/time, in runs of their own that are
//     not timed) downloading the large file: at most idle + 2 MiB in either
//     mode; idle is a launch on a current store (start-up, the check through
//     the version file, the hand-over);
//   - a start on a current store of 8,008 entries (the 8,000 small files
//     beside the sample's): at most 1.2 x a start on the sample's store of
//     8 entries (served beside it), both whole processes; and its peak
//     resident size over the small start's, per further entry, at most 5 x
//     that entry's text in the manifest (each peak the median of 5 runs,
//     the two stores' runs interleaved);
//   - 200 of the 8,000 small files changed, a patch on that store: at most
//     3 x the baseline fetching and hashing just the 200 (also printed, with
//     no goal: the patch's p50 less that of a start on the same store, which
//     holds the loading screen's fixed 0.1 s wait, beside the baseline).
// Every download of the player ends with its sync of the store to disk.
// Also printed: the player in resumable mode on the large file (no goal: the
// launcher looks at a job once a second), and for 2,000 files a 5 s sample
// at the player's fixed 60 frames per second and one in resumable mode.
//
//   bench_update [--quick | --smallest] [--big-mib N] [--files N] [--file-kib N] [--trials N]
//                [--only large-store]
//   (--files N: the smaller count; the larger is 4 x N, of which N / 10 change
//   for the patch on the large store; --smallest: 1 MiB, 10 and 40 files of
//   1 KiB, one trial, for CI to keep the program running; --only large-store:
//   the starts on the large store and its patch alone, without the idle
//   launch, the large file and the other small-file patches)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "examples/SampleRelease.h"
#include "launcher/FileMgr.h"
#include "launcher/RegetHttp.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using bench::ChildRun;

constexpr const char* kPlayer = STARTSHELL_PLAYER_PATH;
constexpr double kMiB = 1048576.0;
constexpr int kLargerFilesFactor = 4;
constexpr int kSampleSeconds = 5;
constexpr double kPeakAllowanceMiB = 2;  // over idle, for a download in either mode
constexpr int kStorePeakRuns = 5;        // peak runs per store for the large store's memory figure

struct Sizes {
  int bigMiB = 256;       // the one large file
  int smallFiles = 2000;  // the smaller count of small files; the larger is 4 x this
  int smallKiB = 8;       // the size of each
  int trials = 3;         // timed trials after the warm-up
  bool largeStoreOnly = false;  // --only large-store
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
    } else if (a == "--smallest") {
      s = Sizes{1, 10, 1, 1};
    } else if (a == "--big-mib") {
      s.bigMiB = PositiveArg(argc, argv, i);
    } else if (a == "--files") {
      s.smallFiles = PositiveArg(argc, argv, i);
    } else if (a == "--file-kib") {
      s.smallKiB = PositiveArg(argc, argv, i);
    } else if (a == "--trials") {
      s.trials = PositiveArg(argc, argv, i);
    } else if (a == "--only" && i + 1 < argc && std::string(argv[i + 1]) == "large-store") {
      s.largeStoreOnly = true;
      ++i;
    } else {
      throw std::invalid_argument(
          "unknown option " + a +
          " (bench_update [--quick | --smallest] [--big-mib N] [--files N] [--file-kib N] [--trials N]"
          " [--only large-store])");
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
};

Release BigRelease(const Sizes& s) {
  Release r;
  r.label = "one " + std::to_string(s.bigMiB) + " MiB file";
  r.files["big.bin"] = Noise(static_cast<std::size_t>(s.bigMiB) * 1048576, 0);
  return r;
}

// `count` small files; the first `changed` of them with other bytes than in
// the release of `changed` 0, for a later release.
Release SmallRelease(int count, const Sizes& s, int changed = 0) {
  Release r;
  r.label = std::to_string(count) + (count == 1 ? " file of " : " files of ") + std::to_string(s.smallKiB) + " KiB";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "small_%05d.bin", i);
    const std::uint64_t seed = static_cast<std::uint64_t>(i) + 1 + (i < changed ? 1000000 : 0);
    r.files[name] = Noise(static_cast<std::size_t>(s.smallKiB) * 1024, seed);
  }
  return r;
}

using Target = bench::Server;

// The two app folders pointed at the server, the store of release 1, and
// the store a player run works on.
fs::path EngineApp(const Target& t) { return t.work / "app-engine"; }
fs::path ResumableApp(const Target& t) { return t.work / "app-resumable"; }
fs::path Store(const Target& t) { return t.work / "store-release-1"; }
fs::path Data(const Target& t) { return t.work / "data"; }

// The app folder's settings with the resumable downloader switched on,
// beside the switches the sample sets (its agreement page's address).
void SwitchOnResumable(const fs::path& app) {
  const engine::json::NodePtr settings = engine::json::Parse(testing_support::ReadFile(app / "settings.json"));
  engine::json::NodePtr switches = settings->Find("switches");
  if (!switches || !switches->IsObject()) {
    switches = engine::json::MakeObject();
    settings->Set("switches", switches);
  }
  switches->Set("resumableDownloads", engine::json::MakeBool(true));
  testing_support::WriteFile(app / "settings.json", engine::json::Write(settings, true));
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
    ++f.files;
  }
  return f;
}

// Writes release 2: the patch's files on top of the store's own copies of
// release 1's files (those its manifest lists; the store also holds files
// of the app's own, such as its diagnostic log), so that only the patch
// differs, however the sample's own files are built.
void WritePatchRelease(const Target& t, const Release& r, const fs::path& from, int verNum) {
  std::map<std::string, std::string> files = r.files;
  const fs::path store = from / "BundleDB";
  Launcher::FileMgr manifest;
  if (!manifest.InitWithString(testing_support::ReadFile(store / "files.ini"))) {
    throw std::runtime_error("BENCH: cannot read " + (store / "files.ini").string());
  }
  for (const auto& entry : manifest.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    const std::string name = entry->Get("NM")->AsString();
    files.emplace(name, testing_support::ReadFile(store / name));
  }
  examples::WriteSampleCdn(t.cdn, t.baseUrl, verNum, files);
}
void WritePatchRelease(const Target& t, const Release& r) { WritePatchRelease(t, r, Store(t), 2); }

// ---- the timed processes -------------------------------------------------------------

// Runs a prepared child alone: every pending write reaches the disk first.
ChildRun RunAlone(const std::vector<std::string>& argv, const bench::ChildOptions& options) {
  bench::FlushWrites();
  return bench::RunChild(argv, options);
}

void RemakeFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// Whether `folder` holds each of `files` with its content.
bool Holds(const fs::path& folder, const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) {
    std::error_code error;
    if (fs::file_size(folder / name, error) != content.size() || error) return false;
    if (testing_support::ReadFile(folder / name) != content) return false;
  }
  return true;
}

// The baseline's curl config: every URL with its output file, in order.
void WriteCurlList(const Target& t, const Fetches& f) {
  std::string list;
  for (std::size_t i = 0; i < f.urls.size(); ++i) {
    list += "url = \"" + f.urls[i] + "\"\noutput = \"" + (t.work / "curl-out" / std::to_string(i)).string() + "\"\n";
  }
  testing_support::WriteFile(t.work / "curl-urls.txt", list);
}

// The baseline: curl fetching every URL over one kept-alive connection, one
// after the other, then md5sum of the files; the two processes' times summed.
ChildRun RunBaseline(const Target& t, const Fetches& f) {
  RemakeFolder(t.work / "curl-out");
  std::vector<std::string> sums = {"md5sum"};
  for (std::size_t i = 0; i < f.urls.size(); ++i) sums.push_back((t.work / "curl-out" / std::to_string(i)).string());
  bench::ChildOptions curlOptions;
  curlOptions.errPath = (t.work / "curl.err").string();
  ChildRun curl = RunAlone(
      {"curl", "--silent", "--show-error", "--fail", "--config", (t.work / "curl-urls.txt").string()}, curlOptions);
  bench::ChildOptions md5Options;
  md5Options.outPath = (t.work / "md5sum.out").string();
  const ChildRun md5 = RunAlone(sums, md5Options);
  if (curl.exitCode != 0 || md5.exitCode != 0) {
    throw std::runtime_error("BENCH: the baseline failed (curl exit " + std::to_string(curl.exitCode) +
                             ", md5sum exit " + std::to_string(md5.exitCode) + "): " +
                             testing_support::ReadFile(t.work / "curl.err"));
  }
  curl.seconds += md5.seconds;
  curl.cpuSeconds += md5.cpuSeconds;
  return curl;
}

// curl alone fetching one URL to a file; checked to hold `content`.
ChildRun RunCurlAlone(const Target& t, const std::string& url, const std::string& name, const std::string& content) {
  RemakeFolder(t.work / "curl-alone");
  bench::ChildOptions options;
  options.errPath = (t.work / "curl.err").string();
  const ChildRun run = RunAlone(
      {"curl", "--silent", "--show-error", "--fail", "--output", (t.work / "curl-alone" / name).string(), url},
      options);
  if (run.exitCode != 0 || !Holds(t.work / "curl-alone", {{name, content}})) {
    throw std::runtime_error("BENCH: curl alone failed (exit " + std::to_string(run.exitCode) +
                             "): " + testing_support::ReadFile(t.work / "curl.err"));
  }
  return run;
}

// This program, for a job in a process of its own.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// One resumable job fetching one URL into a fresh folder, in a process of
// its own (see RunJobProcess); checked to hold `content`.
ChildRun RunJob(const Target& t, const std::string& url, const std::string& name, const std::string& content) {
  RemakeFolder(t.work / "job");
  bench::ChildOptions options;
  options.errPath = (t.work / "job.err").string();
  const ChildRun run = RunAlone(
      {Self(), "--job", url, (t.work / "job").string(), name, std::to_string(content.size())}, options);
  if (run.exitCode != 0 || !Holds(t.work / "job", {{name, content}})) {
    throw std::runtime_error("BENCH: the resumable job failed (exit " + std::to_string(run.exitCode) +
                             "): see " + (t.work / "job.err").string());
  }
  return run;
}

// The player on `app` with a copy of the release-1 store (a fresh store
// when `fromStore` is false); its summary line goes to "player.out".
// The player on `app` with the data folder `data` as it is.
ChildRun RunPlayerOn(const Target& t, const fs::path& app, const fs::path& data, const std::vector<std::string>& flags,
                     bool measurePeak = false) {
  std::vector<std::string> argv = {kPlayer, "run", app.string(), "--data", data.string(), "--no-panel"};
  argv.insert(argv.end(), flags.begin(), flags.end());
  bench::ChildOptions options;
  options.outPath = (t.work / "player.out").string();
  options.errPath = (t.work / "player.err").string();
  options.measurePeak = measurePeak;
  return RunAlone(argv, options);
}

// The player on `app` with a copy of the store `from` (a fresh store when `from` is empty).
ChildRun RunPlayerFrom(const Target& t, const fs::path& app, const fs::path& from,
                       const std::vector<std::string>& flags, bool measurePeak = false) {
  fs::remove_all(Data(t));
  if (!from.empty()) fs::copy(from, Data(t), fs::copy_options::recursive);
  return RunPlayerOn(t, app, Data(t), flags, measurePeak);
}

ChildRun RunPlayer(const Target& t, const fs::path& app, bool fromStore, const std::vector<std::string>& flags,
                   bool measurePeak = false) {
  return RunPlayerFrom(t, app, fromStore ? Store(t) : fs::path(), flags, measurePeak);
}

// Files the last player run verified, from the file count of its summary
// line; -1 when the line names none.
int FilesVerified(const Target& t) {
  static const std::regex count(R"(startshell:[^\n]*?([0-9]+) (?:distinct )?files?\b)");
  const std::string out = testing_support::ReadFile(t.work / "player.out");
  std::smatch match;
  return std::regex_search(out, match, count) ? std::stoi(match[1]) : -1;
}

// A whole download of the patch from a copy of the release-1 store, to
// Finished; checked: a clean exit and every file of the patch in the store.
ChildRun Download(const Target& t, const fs::path& app, const Release& r, std::vector<std::string> flags,
                  bool measurePeak = false, const fs::path& from = {}) {
  flags.insert(flags.end(), {"--until-finished", "--seconds", "900"});
  const ChildRun run = RunPlayerFrom(t, app, from.empty() ? Store(t) : from, flags, measurePeak);
  if (run.exitCode != 0 || !Holds(Data(t) / "BundleDB", r.files)) {
    throw std::runtime_error("BENCH: the player did not download the patch (exit " + std::to_string(run.exitCode) +
                             "): see " + (t.work / "player.err").string());
  }
  return run;
}

// The store of release 1: a first launch that downloads the whole sample release.
void FillStore(const Target& t) {
  const ChildRun run = RunPlayer(t, EngineApp(t), false, {"--fast", "--until-finished", "--seconds", "900"});
  if (run.exitCode != 0) {
    throw std::runtime_error("BENCH: the first launch did not finish (exit " + std::to_string(run.exitCode) +
                             "): see " + (t.work / "player.err").string());
  }
  fs::remove_all(Store(t));
  fs::rename(Data(t), Store(t));
}

// The player's idle size: a launch on a current store (start-up, the check
// through the version file, the hand-over; no download), before any patch.
double IdlePeakMiB(const Target& t) {
  std::vector<double> peaks;
  for (int i = 0; i < 3; ++i) {
    peaks.push_back(RunPlayer(t, EngineApp(t), true, {"--fast", "--until-finished", "--seconds", "60"}, true).peakMiB);
  }
  return bench::Percentile(peaks, 0.5);
}

// ---- trials ----------------------------------------------------------------------------

// One kind of timed process and its trials.
struct Kind {
  const char* label;
  std::function<ChildRun()> run;
  std::vector<double> seconds, cpuSeconds;

  double Median() const { return bench::Percentile(seconds, 0.5); }
};

// A warm-up trial, then `trials` timed ones; each trial runs every kind
// once, starting one kind later than the trial before.
void RunTrials(std::vector<Kind>& kinds, int trials) {
  for (int trial = 0; trial <= trials; ++trial) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      Kind& kind = kinds[(k + static_cast<std::size_t>(trial)) % kinds.size()];
      const ChildRun run = kind.run();
      if (trial == 0) continue;  // the warm-up
      kind.seconds.push_back(run.seconds);
      kind.cpuSeconds.push_back(run.cpuSeconds);
    }
  }
  for (const Kind& kind : kinds) {
    bench::PrintTimings(kind.label, kind.seconds);
    std::printf("  %-34s cpu p50 %.3f s (user + system)\n", "", bench::Percentile(kind.cpuSeconds, 0.5));
  }
}

void PrintHeader(const Target& t, const Release& r, const Fetches& f, const Sizes& s) {
  std::printf("\n%s, a patch on a store of the sample release, from the %s:\n"
              "%d URLs fetched (3, then the patch's %d), 1 warm-up + %d trials\n",
              r.label.c_str(), t.name.c_str(), static_cast<int>(f.urls.size()), f.files, s.trials);
  std::fflush(stdout);
}

// "  <what> (p50): 1.23   goal <= 1.00 (<reason>): met"; with `goal` 0,
// "  <what> (p50): 1.23   (<reason>)", or the figure alone without a reason.
void PrintRatio(const std::string& what, double ratio, double goal, const char* reason) {
  std::printf("  %s (p50): %.2f", what.c_str(), ratio);
  if (goal > 0) {
    std::printf("   goal <= %.2f (%s): %s", goal, reason, bench::Verdict(ratio <= goal));
  } else if (reason) {
    std::printf("   (%s)", reason);
  }
  std::printf("\n");
}

// One peak beside its goal; without `allowance`, the figure alone.
void PrintPeak(const char* mode, double peak, double idleMiB, double allowanceMiB, const char* allowance,
               const char* reason) {
  std::printf("  peak resident, %s (one run): %.1f MiB = idle + %.1f MiB", mode, peak, peak - idleMiB);
  if (allowance) {
    std::printf("   goal <= idle + %s = %.1f MiB (%s): %s", allowance, idleMiB + allowanceMiB, reason,
                bench::Verdict(peak <= idleMiB + allowanceMiB));
  }
  std::printf("\n");
}

bool CanMeasurePeaks() {
  if (bench::CanMeasurePeak()) return true;
  std::printf("  peak resident: not measured (/usr/bin/time is missing; scripts/install-deps installs it)\n");
  return false;
}

// ---- a large store ------------------------------------------------------------------------

// The sample's own release, served beside the large one at "<base>/small" for
// an app of its own, so that the release-1 store stays current there.
fs::path SmallSiteApp(const Target& t) { return t.work / "app-small-site"; }
fs::path LargeStore(const Target& t) { return t.work / "store-large"; }

// A start on a current store (the check through the version file, the
// hand-over) from spawn to exit; checked: a clean exit that says so.
ChildRun StartOnCurrentStore(const Target& t, const fs::path& app, const fs::path& data, bool measurePeak = false) {
  const ChildRun run = RunPlayerOn(t, app, data, {"--fast", "--until-finished", "--seconds", "60"}, measurePeak);
  const std::string out = testing_support::ReadFile(t.work / "player.out");
  if (run.exitCode != 0 || out.find("store current by the version file") == std::string::npos) {
    throw std::runtime_error("BENCH: the start on a current store did not end up to date (exit " +
                             std::to_string(run.exitCode) + "): " + out);
  }
  return run;
}

// A start on a store of `more` + 8 entries beside one on the sample's store
// (8 entries), then a patch of `changed` of the `more` small files on it
// beside curl + md5sum of just those.
void BenchLargeStore(const Target& t, const Sizes& s, int more) {
  const int changed = std::max(1, s.smallFiles / 10);
  examples::WriteSampleApp(SmallSiteApp(t), t.baseUrl + "/small/qh.json");
  examples::WriteSampleCdn(t.cdn / "small", t.baseUrl + "/small", 1);
  const Release large = SmallRelease(more, s);
  WritePatchRelease(t, large);
  Download(t, EngineApp(t), large, {"--fast"});
  fs::remove_all(LargeStore(t));
  fs::rename(Data(t), LargeStore(t));

  const std::uintmax_t largeText = fs::file_size(LargeStore(t) / "BundleDB" / "files.ini");
  const std::uintmax_t smallText = fs::file_size(Store(t) / "BundleDB" / "files.ini");
  std::printf("\na start on a current store of %d entries (a %.0f KB manifest) beside one of 8 (%.1f KB), "
              "from the %s:\n1 warm-up + %d trials, each a whole process (the version file decides; the hand-over)\n",
              more + 8, static_cast<double>(largeText) / 1000, static_cast<double>(smallText) / 1000, t.name.c_str(),
              s.trials);
  std::fflush(stdout);
  std::vector<Kind> starts = {
      {"start, 8 entries", [&] { return StartOnCurrentStore(t, SmallSiteApp(t), Store(t)); }, {}, {}},
      {"start, large store", [&] { return StartOnCurrentStore(t, EngineApp(t), LargeStore(t)); }, {}, {}},
  };
  RunTrials(starts, s.trials);
  PrintRatio("large store / 8 entries", starts[1].Median() / starts[0].Median(), 1.2,
             "the manifest read and parsed once per check, nothing else grows with the store");
  if (CanMeasurePeaks()) {
    // One run's peak moves by a few hundred KiB from run to run: the median
    // of several, the two stores' runs interleaved.
    std::vector<double> smallPeaks, largePeaks;
    for (int run = 0; run < kStorePeakRuns; ++run) {
      smallPeaks.push_back(StartOnCurrentStore(t, SmallSiteApp(t), Store(t), true).peakMiB);
      largePeaks.push_back(StartOnCurrentStore(t, EngineApp(t), LargeStore(t), true).peakMiB);
    }
    const double smallPeak = bench::Percentile(smallPeaks, 0.5);
    const double largePeak = bench::Percentile(largePeaks, 0.5);
    const double perEntry = (largePeak - smallPeak) * kMiB / more;
    const double textPerEntry = static_cast<double>(largeText - smallText) / more;
    std::printf("  peak resident (median of %d runs each, interleaved): %.2f MiB with 8 entries, %.2f MiB with %d: "
                "%.0f bytes per further entry, its text %.0f bytes\n",
                kStorePeakRuns, smallPeak, largePeak, more + 8, perEntry, textPerEntry);
    std::printf("  %-34s", "peaks, 8 entries (MiB):");
    for (const double peak : smallPeaks) std::printf(" %.2f", peak);
    std::printf("\n  %-34s", "peaks, large store (MiB):");
    for (const double peak : largePeaks) std::printf(" %.2f", peak);
    std::printf("\n");
    PrintRatio("memory per entry / its text", perEntry / textPerEntry, 5.0,
               "one parsed manifest at a time, held as a tree of the entries' values");
  }

  const Release patch = SmallRelease(changed, s, changed);
  WritePatchRelease(t, patch, LargeStore(t), 3);
  const Fetches f = ListFetches(t, patch);
  WriteCurlList(t, f);
  std::printf("\n%d of %d small files changed, a patch on a store of %d entries, from the %s:\n"
              "%d URLs fetched (3, then the patch's %d), 1 warm-up + %d trials\n",
              changed, more, more + 8, t.name.c_str(), static_cast<int>(f.urls.size()), f.files, s.trials);
  std::fflush(stdout);
  std::vector<Kind> kinds = {
      {"baseline: curl + md5sum", [&] { return RunBaseline(t, f); }, {}, {}},
      {"ours, engine mode", [&] { return Download(t, EngineApp(t), patch, {"--fast"}, false, LargeStore(t)); }, {}, {}},
  };
  RunTrials(kinds, s.trials);
  PrintRatio("engine mode / baseline", kinds[1].Median() / kinds[0].Median(), 3.0,
             "the store check trusts the files this run verified and hashes the others on several cores");
  // The run holds a start on this store, whose loading screen waits a fixed
  // 0.1 s of real time before the check: what the patch adds to it, beside
  // the same baseline.
  const double start = starts[1].Median();
  std::printf("  of which a start on this store (measured above, no download): p50 %.3f s\n", start);
  PrintRatio("(engine mode - that start) / baseline", (kinds[1].Median() - start) / kinds[0].Median(), 0,
             "no goal: what the patch adds to a start, with the store check and the sync");
}

// ---- the large file ----------------------------------------------------------------------

void BenchBig(const Target& t, const Sizes& s, double idleMiB) {
  const Release r = BigRelease(s);
  WritePatchRelease(t, r);
  const Fetches f = ListFetches(t, r);
  WriteCurlList(t, f);
  PrintHeader(t, r, f, s);
  const std::string& name = r.files.begin()->first;
  const std::string& content = r.files.begin()->second;
  const std::string url = f.urls.back();
  std::vector<Kind> kinds = {
      {"baseline: curl + md5sum", [&] { return RunBaseline(t, f); }, {}, {}},
      {"ours, engine mode", [&] { return Download(t, EngineApp(t), r, {"--fast"}); }, {}, {}},
      {"ours, resumable mode", [&] { return Download(t, ResumableApp(t), r, {"--fast"}); }, {}, {}},
      {"curl alone, the large file", [&] { return RunCurlAlone(t, url, name, content); }, {}, {}},
      {"one resumable job, the large file", [&] { return RunJob(t, url, name, content); }, {}, {}},
  };
  RunTrials(kinds, s.trials);
  const double baseline = kinds[0].Median();
  PrintRatio("engine mode / baseline", kinds[1].Median() / baseline, 1.0,
             "the hash can run while the bytes arrive, which the baseline's md5sum cannot");
  PrintRatio("resumable mode / baseline", kinds[2].Median() / baseline, 0,
             "no goal: the launcher looks at a resumable job once a second");
  PrintRatio("one resumable job / curl alone", kinds[4].Median() / kinds[3].Median(), 1.1,
             "the job writes through a 1 MiB buffer as the bytes arrive, as curl does");
  if (!CanMeasurePeaks()) return;
  for (const auto& [mode, app] : {std::pair{"engine mode", EngineApp(t)}, std::pair{"resumable mode", ResumableApp(t)}}) {
    PrintPeak(mode, Download(t, app, r, {"--fast"}, true).peakMiB, idleMiB, kPeakAllowanceMiB, "2 MiB",
              "the body streams to disk through a bounded buffer; no mode holds the file");
  }
}

// ---- many small files --------------------------------------------------------------------

// At the player's fixed 60 frames per second: a sample of a few seconds.
void PrintFixedRateSample(const Target& t, const Fetches& f) {
  const ChildRun run = RunPlayer(t, EngineApp(t), true, {"--fps", "60", "--seconds", std::to_string(kSampleSeconds)});
  const int files = FilesVerified(t);
  if (files <= 0) {
    std::printf("  at a fixed 60 frames per second, a %d s sample: no file count in the summary line\n",
                kSampleSeconds);
    return;
  }
  const double framesPerFile = run.seconds * 60 / files;
  std::printf("  at a fixed 60 frames per second, a %d s sample: %d files verified, %.2f frames per file;\n"
              "    the launcher takes one file at a time across frames, so at 60 frames per second the frames\n"
              "    each file takes bound the rate (about %.0f files/s: %d files in about %.0f s), not the network\n",
              kSampleSeconds, files, framesPerFile, 60 / framesPerFile, f.files, f.files * framesPerFile / 60);
}

// In resumable mode: a sample of a few seconds, since each file takes a second.
void PrintResumableSample(const Target& t, const Fetches& f) {
  const ChildRun run = RunPlayer(t, ResumableApp(t), true, {"--fast", "--seconds", std::to_string(kSampleSeconds)});
  const int files = FilesVerified(t);
  if (files < 0) {
    std::printf("  resumable mode, a %d s sample: no file count in the summary line\n", kSampleSeconds);
    return;
  }
  std::printf("  resumable mode, a %d s sample: %d files verified (%.2f s per file); not timed in full:\n"
              "    the launcher looks at a resumable job once a second (its download watchdog's poll), so each\n"
              "    file takes about a second and %d files would take about %d s\n",
              kSampleSeconds, files, files > 0 ? run.seconds / files : 0.0, f.files, f.files);
}

// One count of small files: the trials; returns the player's p50.
double BenchSmall(const Target& t, int count, const Sizes& s, double idleMiB, bool samples) {
  const Release r = SmallRelease(count, s);
  WritePatchRelease(t, r);
  const Fetches f = ListFetches(t, r);
  WriteCurlList(t, f);
  PrintHeader(t, r, f, s);
  std::vector<Kind> kinds = {
      {"baseline: curl + md5sum", [&] { return RunBaseline(t, f); }, {}, {}},
      {"ours, engine mode", [&] { return Download(t, EngineApp(t), r, {"--fast"}); }, {}, {}},
  };
  RunTrials(kinds, s.trials);
  const double ours = kinds[1].Median();
  if (count > 1) {
    PrintRatio("engine mode / baseline", ours / kinds[0].Median(), samples ? 2.0 : 0,
               samples ? "each file adds only its bookkeeping: a look-up by name, a save, a manifest write every "
                         "20 files"
                       : nullptr);
    std::printf("  p50 / files: baseline %.3f ms, ours %.3f ms\n", kinds[0].Median() * 1000 / f.files,
                ours * 1000 / f.files);
  }
  if (samples) {
    if (CanMeasurePeaks()) {
      PrintPeak("engine mode", Download(t, EngineApp(t), r, {"--fast"}, true).peakMiB, idleMiB, 0, nullptr, nullptr);
    }
    PrintFixedRateSample(t, f);
    PrintResumableSample(t, f);
  }
  return ours;
}

// The player's cost per file at `count` files: what its p50 adds to that
// of a one-file patch (start-up, check, manifest and hand-over), per file beyond the one.
double PerFile(double seconds, double oneFileSeconds, int count) {
  return (seconds - oneFileSeconds) / (count - 1);
}

void BenchTarget(const Target& t, const Sizes& s) {
  WriteApps(t);
  examples::WriteSampleCdn(t.cdn, t.baseUrl, 1);
  FillStore(t);
  if (s.largeStoreOnly) return BenchLargeStore(t, s, kLargerFilesFactor * s.smallFiles);
  const double idleMiB = bench::CanMeasurePeak() ? IdlePeakMiB(t) : 0;
  std::printf("\n== %s at %s\nidle player (a launch on a current store, no download): peak resident %.1f MiB "
              "(p50 of 3)\n",
              t.name.c_str(), t.baseUrl.c_str(), idleMiB);
  BenchBig(t, s, idleMiB);
  const int fewer = s.smallFiles, more = kLargerFilesFactor * s.smallFiles;
  const double oneFile = BenchSmall(t, 1, s, idleMiB, false);
  const double perFileFewer = PerFile(BenchSmall(t, fewer, s, idleMiB, true), oneFile, fewer);
  const double perFileMore = PerFile(BenchSmall(t, more, s, idleMiB, false), oneFile, more);
  std::printf("\nthe player's cost per file (p50 less the one-file patch's p50, per further file): %.3f ms at %d files,"
              " %.3f ms at %d files\n", perFileFewer * 1000, fewer, perFileMore * 1000, more);
  PrintRatio("cost per file at " + std::to_string(more) + " / at " + std::to_string(fewer), perFileMore / perFileFewer,
             1.3, "each file's bookkeeping does not grow with the count");
  BenchLargeStore(t, s, more);
}

// --job <url> <folder> <name> <bytes>: one resumable job, alone in this
// process, fetching `url` to <folder>/<name>; 0 once it stored the file.
int RunJobProcess(int argc, char** argv) {
  if (argc != 6) throw std::invalid_argument("--job <url> <folder> <name> <bytes>");
  const std::string url = argv[2], folder = argv[3], name = argv[4];
  const auto job = std::make_shared<Launcher::RegetHttp>("", name, std::atoi(argv[5]));
  job->Download(url, folder, name);
  while (!job->m_HasComplete.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!job->m_Error.empty()) std::fprintf(stderr, "bench_update: %s\n", job->m_Error.c_str());
  return job->m_Error.empty() && fs::exists(fs::path(folder) / name) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogMirror(false);
  try {
    if (argc > 1 && std::string(argv[1]) == "--job") return RunJobProcess(argc, argv);
    const Sizes sizes = ParseSizes(argc, argv);
    std::printf("bench_update: ours is `startshell run <app> --data <copy of the store> --fast --until-finished "
                "--no-panel`;\nthe baseline is one curl process (keep-alive, sequential) fetching the same URLs, "
                "then md5sum of the files;\neach process timed alone from spawn to exit, its store prepared and "
                "pending writes flushed before it;\npeaks from /usr/bin/time in runs of their own\n");
    const fs::path work = bench::MakeWorkFolder("bench_update");
    bench::ForEachServer(work, [&](const Target& t) { BenchTarget(t, sizes); });
    fs::remove_all(work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_update: %s\n", e.what());
    return 1;
  }
}
