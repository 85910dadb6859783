// bench_update: the download phase end to end, through the startshell player
// in back-to-back mode (`run --fast --until-finished`), against the loopback
// CDN and against nginx where it starts. Two releases: (a) one large file
// (256 MiB), (b) many small files (2,000 of 8 KiB), each on top of the
// sample release. Each release runs one warm-up and then a number of trials;
// every trial times, from spawn to exit, the baseline — one `curl` process
// fetching every file the player fetches (keep-alive, sequential, one
// config file listing all URLs), then one `md5sum` of them — and the player
// in engine mode, and for (a) also in resumable mode, each with a fresh
// store. The player's peak resident size comes from wait4; the idle size is
// a player that loads the app and stops at once.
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
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "examples/SampleRelease.h"
#include "examples/StaticServer.h"
#include "platform/engine/Log.h"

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

// A release to download: the files added to the sample release.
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

// One server, with the two app folders pointed at it.
struct Target {
  std::string name;
  std::string baseUrl;
  fs::path cdn;   // the folder the server serves
  fs::path work;  // app folders, stores and downloads
  fs::path engineApp() const { return work / "app-engine"; }
  fs::path resumableApp() const { return work / "app-resumable"; }
};

// The app folder's settings with the resumable downloader switched on.
void SwitchOnResumable(const fs::path& app) {
  std::string settings = bench::ReadText(app / "settings.json");
  const std::size_t end = settings.rfind('}');
  if (end == std::string::npos) throw std::runtime_error("BENCH: no settings in " + app.string());
  settings.insert(end, ",\n \"switches\": {\"resumableDownloads\": true}\n");
  bench::WriteText(app / "settings.json", settings);
}

void WriteApps(const Target& t) {
  examples::WriteSampleApp(t.engineApp(), t.baseUrl + "/qh.json");
  examples::WriteSampleApp(t.resumableApp(), t.baseUrl + "/qh.json");
  SwitchOnResumable(t.resumableApp());
}

// What the player fetches, in its order: the remote configuration, the
// version file, the server manifest, then every file of the release.
struct Fetches {
  std::vector<std::string> urls;
  int releaseFiles = 0;
  std::int64_t largestBytes = 0;
};

std::string BlanksAsPercent20(std::string text) {
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3)) text.replace(at, 1, "%20");
  return text;
}

Fetches ListFetches(const Target& t) {
  const std::string dir = t.baseUrl + "/AssetsBundles/android/";
  Fetches f;
  f.urls = {t.baseUrl + "/qh.json", dir + "gameversion.ini", dir + "files.ini"};
  for (const auto& entry : fs::directory_iterator(examples::ReleaseFolder(t.cdn))) {
    const std::string name = entry.path().filename().string();
    if (name == "files.ini" || name == "gameversion.ini") continue;
    f.urls.push_back(BlanksAsPercent20(dir + name));
    f.largestBytes = std::max<std::int64_t>(f.largestBytes, static_cast<std::int64_t>(entry.file_size()));
    ++f.releaseFiles;
  }
  return f;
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
  bench::WriteText(t.work / "curl-urls.txt", list);
  ChildRun curl = bench::RunChild({"curl", "--silent", "--show-error", "--fail", "--config",
                                   (t.work / "curl-urls.txt").string()}, "", (t.work / "curl.err").string());
  const ChildRun md5 = bench::RunChild(sums, (t.work / "md5sum.out").string());
  if (curl.exitCode != 0 || md5.exitCode != 0) {
    throw std::runtime_error("BENCH: the baseline failed (curl exit " + std::to_string(curl.exitCode) +
                             ", md5sum exit " + std::to_string(md5.exitCode) + "): " +
                             bench::ReadText(t.work / "curl.err"));
  }
  curl.seconds += md5.seconds;
  return curl;
}

// The player on `app` with a fresh store; its summary line is in "player.out".
ChildRun RunPlayer(const Target& t, const fs::path& app, std::vector<std::string> options) {
  const fs::path data = t.work / "data";
  fs::remove_all(data);
  std::vector<std::string> argv = {kPlayer, "run", app.string(), "--data", data.string(), "--no-panel"};
  argv.insert(argv.end(), options.begin(), options.end());
  return bench::RunChild(argv, (t.work / "player.out").string(), (t.work / "player.err").string());
}

// Files the last player run verified, from its summary line.
int FilesVerified(const Target& t) {
  static const std::regex summary(R"(startshell: [a-z ]+: ([0-9]+) files,)");
  const std::string out = bench::ReadText(t.work / "player.out");
  std::smatch match;
  return std::regex_search(out, match, summary) ? std::stoi(match[1]) : -1;
}

// A whole download to Finished, checked: every file of the release verified.
ChildRun Download(const Target& t, const fs::path& app, const Fetches& f, std::vector<std::string> options) {
  options.insert(options.end(), {"--until-finished", "--seconds", "3600"});
  const ChildRun run = RunPlayer(t, app, options);
  const int files = FilesVerified(t);
  if (run.exitCode != 0 || files != f.releaseFiles) {
    throw std::runtime_error("BENCH: the player did not download the release (exit " + std::to_string(run.exitCode) +
                             ", " + std::to_string(files) + " of " + std::to_string(f.releaseFiles) +
                             " files): see " + (t.work / "player.err").string());
  }
  return run;
}

// The player's idle size: a run that loads the app and stops at once.
double IdlePeakMiB(const Target& t) {
  std::vector<double> peaks;
  for (int i = 0; i < 3; ++i) peaks.push_back(RunPlayer(t, t.engineApp(), {"--fast", "--seconds", "0.001"}).peakMiB);
  return bench::Percentile(peaks, 0.5);
}

// ---- one release against one server --------------------------------------------

struct Trials {
  std::vector<double> baseline, engine, resumable;              // seconds
  std::vector<double> baselinePeak, enginePeak, resumablePeak;  // MiB
};

void Trial(const Target& t, const Release& r, const Fetches& f, Trials* out) {
  const ChildRun baseline = RunBaseline(t, f);
  const ChildRun engine = Download(t, t.engineApp(), f, {"--fast"});
  std::optional<ChildRun> resumable;
  if (r.timeResumable) resumable = Download(t, t.resumableApp(), f, {"--fast"});
  if (!out) return;  // the warm-up
  out->baseline.push_back(baseline.seconds);
  out->baselinePeak.push_back(baseline.peakMiB);
  out->engine.push_back(engine.seconds);
  out->enginePeak.push_back(engine.peakMiB);
  if (resumable) {
    out->resumable.push_back(resumable->seconds);
    out->resumablePeak.push_back(resumable->peakMiB);
  }
}

void PrintRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& baseline,
                double goal, const char* reason) {
  const double ratio = bench::Percentile(ours, 0.5) / bench::Percentile(baseline, 0.5);
  std::printf("  %s / baseline (p50): %.2f   goal <= %.2f (%s): %s\n", what, ratio, goal, reason,
              bench::Verdict(ratio <= goal));
}

void PrintPeak(const char* mode, const std::vector<double>& peaks, double idleMiB, double allowanceMiB,
               const char* allowance, const char* reason) {
  const double peak = bench::Largest(peaks);
  std::printf("  peak resident, %s: %.1f MiB = idle + %.1f MiB   goal <= idle + %s = %.1f MiB (%s): %s\n", mode,
              peak, peak - idleMiB, allowance, idleMiB + allowanceMiB, reason,
              bench::Verdict(peak <= idleMiB + allowanceMiB));
}

void PrintMemory(const Trials& tr, const Fetches& f, double idleMiB) {
  const double largestMiB = static_cast<double>(f.largestBytes) / kMiB;
  char allowance[64];
  std::snprintf(allowance, sizeof allowance, "1.1 x %.1f MiB", largestMiB);
  PrintPeak("engine mode", tr.enginePeak, idleMiB, 1.1 * largestMiB, allowance,
            "the download object holds one whole file before it is saved, and nothing more");
  if (!tr.resumablePeak.empty()) {
    PrintPeak("resumable mode", tr.resumablePeak, idleMiB, 2.0, "2 MiB",
              "the job streams to disk through a 1 MiB buffer and never holds the file");
  }
  std::printf("  (curl's own peak resident: %.1f MiB)\n", bench::Largest(tr.baselinePeak));
}

Trials TimeRelease(const Target& t, const Release& r, const Fetches& f, const Sizes& s) {
  std::printf("\n%s on the %s: %d files fetched (%d release files, largest %.1f MiB), 1 warm-up + %d trials\n",
              r.label.c_str(), t.name.c_str(), static_cast<int>(f.urls.size()), f.releaseFiles,
              static_cast<double>(f.largestBytes) / kMiB, s.trials);
  std::fflush(stdout);
  Trial(t, r, f, nullptr);
  Trials tr;
  for (int i = 0; i < s.trials; ++i) Trial(t, r, f, &tr);
  bench::PrintTimings("baseline: curl + md5sum", tr.baseline);
  bench::PrintTimings("ours, engine mode", tr.engine);
  if (!tr.resumable.empty()) bench::PrintTimings("ours, resumable mode", tr.resumable);
  return tr;
}

void BenchBig(const Target& t, const Sizes& s, double idleMiB) {
  const Release r = BigRelease(s);
  examples::WriteSampleCdn(t.cdn, t.baseUrl, 1, r.files);
  const Fetches f = ListFetches(t);
  const Trials tr = TimeRelease(t, r, f, s);
  const char* reason = "one large file is the network's and the disk's work; the launcher adds only its save and check";
  PrintRatio("engine mode", tr.engine, tr.baseline, 1.3, reason);
  PrintRatio("resumable mode", tr.resumable, tr.baseline, 1.3, reason);
  PrintMemory(tr, f, idleMiB);
}

// (b) at the player's fixed 60 frames per second: one run.
void PrintFixedRate(const Target& t, const Fetches& f, const Trials& tr) {
  const ChildRun run = Download(t, t.engineApp(), f, {"--fps", "60"});
  const double framesPerFile = run.seconds * 60 / f.releaseFiles;
  std::printf("  at a fixed 60 frames per second (one run): %.3f s, %.1f files/s, %.2f frames per file, "
              "%.2f x the baseline\n", run.seconds, f.releaseFiles / run.seconds, framesPerFile,
              run.seconds / bench::Percentile(tr.baseline, 0.5));
  std::printf("    the launcher starts, finishes and verifies one file at a time across frames, so at 60 frames\n"
              "    per second the frames each file takes bound the rate (at most %.0f files/s), not the network\n",
              60 / framesPerFile);
}

// (b) in resumable mode: a few seconds of it, since each file takes a second.
void PrintResumableSample(const Target& t, const Fetches& f) {
  constexpr double kSampleSeconds = 5;
  const ChildRun run = RunPlayer(t, t.resumableApp(), {"--fast", "--seconds", "5"});
  const int files = FilesVerified(t);
  std::printf("  resumable mode, a %.0f s sample: %d files verified (%.2f s per file); not timed in full:\n"
              "    the launcher looks at a resumable job once a second (its download watchdog's poll), so each\n"
              "    file takes about a second and %d files would take about %d s\n",
              kSampleSeconds, files, files > 0 ? run.seconds / files : 0.0, f.releaseFiles, f.releaseFiles);
}

void BenchSmall(const Target& t, const Sizes& s, double idleMiB) {
  const Release r = SmallRelease(s);
  examples::WriteSampleCdn(t.cdn, t.baseUrl, 1, r.files);
  const Fetches f = ListFetches(t);
  const Trials tr = TimeRelease(t, r, f, s);
  PrintRatio("engine mode", tr.engine, tr.baseline, 2.0,
             "each file adds a few frames of bookkeeping: the next file's look-up, a save through a temporary "
             "file, a manifest write every 20 files");
  PrintMemory(tr, f, idleMiB);
  PrintFixedRate(t, f, tr);
  PrintResumableSample(t, f);
}

void BenchTarget(const Target& t, const Sizes& s) {
  fs::create_directories(t.work);
  WriteApps(t);
  examples::WriteSampleCdn(t.cdn, t.baseUrl, 1);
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
    std::printf("bench_update: ours is `startshell run <app> --data <fresh store> --fast --until-finished "
                "--no-panel`,\ntimed from spawn to exit; the baseline is one curl process (keep-alive, sequential) "
                "fetching the same URLs, then md5sum of them\n");
    const fs::path work = bench::MakeWorkFolder("bench_update");
    {
      Target loopback{"loopback CDN", "", work / "loopback-cdn", work / "loopback"};
      fs::create_directories(loopback.cdn);
      examples::StaticServer server(loopback.cdn);
      loopback.baseUrl = server.BaseUrl();
      BenchTarget(loopback, sizes);
    }
    Target nginx{"nginx", "", work / "nginx-cdn", work / "nginx"};
    fs::create_directories(nginx.cdn);
    bench::Nginx server(nginx.cdn, work / "nginx-prefix");
    if (server.Running()) {
      nginx.baseUrl = server.BaseUrl();
      BenchTarget(nginx, sizes);
    } else {
      std::printf("\n== nginx: skipped, it cannot start here: %s\n", server.Problem().c_str());
    }
    fs::remove_all(work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_update: %s\n", e.what());
    return 1;
  }
}
