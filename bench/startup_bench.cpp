// bench_startup: a start-up with a current store, through the version-file
// shortcut, against the loopback CDN. The store is filled by one run of the
// sample release; then each trial spawns
//   startshell run <app> --data <store> --fast --until-finished --no-panel
// and times, from spawn, the stderr line "state: ... -> ReflectionDll" (the
// launcher's state change) and the process's exit (a few frames after
// Finished). One warm-up, then a number of trials. It runs against the
// loopback CDN and again against nginx where it starts. Printed beside the 0.1 s
// that the loading-screen delay alone costs (a fixed wait before the update
// check starts) and beside the process start alone, measured in the same run
// (`startshell` without arguments: it prints its usage and exits) and the
// check's two requests alone (one curl process fetching the remote
// configuration and the version file over one connection).
// Goal (printed, not enforced): process start to ReflectionDll at most
// 0.15 s at the median.
//
//   bench_startup [--quick] [--trials N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "examples/SampleRelease.h"
#include "platform/engine/Log.h"
#include "tests/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlayer = STARTSHELL_PLAYER_PATH;
constexpr double kLoadingScreenDelaySeconds = 0.1;
constexpr double kGoalSeconds = 0.15;
constexpr const char* kMark = "-> ReflectionDll";

int ParseTrials(int argc, char** argv) {
  int trials = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") {
      trials = 5;
    } else if (a == "--trials" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      trials = std::atoi(argv[++i]);
    } else {
      throw std::invalid_argument("unknown option " + a + " (bench_startup [--quick] [--trials N])");
    }
  }
  return trials;
}

std::vector<std::string> RunCommand(const fs::path& work) {
  return {kPlayer, "run", (work / "app").string(), "--data", (work / "data").string(), "--fast",
          "--until-finished", "--no-panel", "--seconds", "60"};
}

// The first launch: downloads and verifies the whole sample release.
void FillStore(const fs::path& work) {
  bench::ChildOptions options;
  options.outPath = (work / "fill.out").string();
  options.errPath = (work / "fill.err").string();
  const bench::ChildRun run = bench::RunChild(RunCommand(work), options);
  if (run.exitCode != 0) {
    throw std::runtime_error("BENCH: the first launch did not finish (exit " + std::to_string(run.exitCode) +
                             "): see " + (work / "fill.err").string());
  }
}

// One launch on the current store; checks that it took the version-file shortcut.
bench::ChildRun LaunchCurrent(const fs::path& work) {
  const fs::path out = work / "launch.out";
  bench::ChildOptions options;
  options.outPath = out.string();
  options.mark = kMark;
  const bench::ChildRun run = bench::RunChild(RunCommand(work), options);
  const std::string summary = testing_support::ReadFile(out);
  if (run.exitCode != 0 || run.markSeconds < 0 || summary.find(": 0 files,") == std::string::npos ||
      summary.find("store current by the version file") == std::string::npos) {
    throw std::runtime_error("BENCH: the launch did not take the version-file shortcut to ReflectionDll (exit " +
                             std::to_string(run.exitCode) + "): " + summary);
  }
  return run;
}

// Fills a store from `server`, then times the launches on it and prints them.
void BenchServer(const bench::Server& server, int trials) {
  const std::string& baseUrl = server.baseUrl;
  const fs::path& work = server.work;
  examples::WriteSampleCdn(server.cdn, baseUrl, 1);
  examples::WriteSampleApp(work / "app", baseUrl + "/qh.json");
  FillStore(work);
  LaunchCurrent(work);
  bench::RunChild({kPlayer});
  // The two requests of the check, alone: one curl process over one kept-alive connection.
  const std::vector<std::string> requests = {"curl", "--silent", "--fail", "--output", "/dev/null", "--output",
                                             "/dev/null", baseUrl + "/qh.json",
                                             baseUrl + "/AssetsBundles/android/gameversion.ini"};
  std::vector<double> toReflection, toExit, processStart, curl;
  for (int i = 0; i < trials; ++i) {
    const bench::ChildRun run = LaunchCurrent(work);
    toReflection.push_back(run.markSeconds);
    toExit.push_back(run.seconds);
    processStart.push_back(bench::RunChild({kPlayer}).seconds);
    curl.push_back(bench::RunChild(requests).seconds);
  }
  std::printf("\n== %s at %s: 1 warm-up + %d trials\n", server.name.c_str(), baseUrl.c_str(), trials);
  bench::PrintTimings("process start to ReflectionDll", toReflection);
  bench::PrintTimings("process start to exit", toExit);
  bench::PrintTimings("baseline: process start alone", processStart);
  bench::PrintTimings("baseline: curl of the 2 requests", curl);
  const double p50 = bench::Percentile(toReflection, 0.5);
  std::printf("  the loading-screen delay alone: %.3f s; to ReflectionDll / that delay (p50): %.2f; "
              "less process start: %.3f s\n",
              kLoadingScreenDelaySeconds, p50 / kLoadingScreenDelaySeconds,
              p50 - bench::Percentile(processStart, 0.5));
  std::printf("  goal: to ReflectionDll <= %.3f s (p50 %.3f s): the loading screen's own %.1f s delay plus at most\n"
              "  50 ms for the process start, the loading-screen bundles, the configuration and version requests\n"
              "  and the local manifest: %s\n",
              kGoalSeconds, p50, kLoadingScreenDelaySeconds, bench::Verdict(p50 <= kGoalSeconds));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogMirror(false);
  try {
    const int trials = ParseTrials(argc, argv);
    const fs::path work = bench::MakeWorkFolder("bench_startup");
    std::printf("bench_startup: a current store (filled by one run of the sample release), then\n"
                "`startshell run <app> --data <store> --fast --until-finished --no-panel` timed from spawn to its\n"
                "stderr line \"%s\" (the version-file shortcut) and to its exit (3 frames after Finished)\n",
                kMark);
    bench::ForEachServer(work, [&](const bench::Server& server) { BenchServer(server, trials); });
    fs::remove_all(work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup: %s\n", e.what());
    return 1;
  }
}
