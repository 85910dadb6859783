// bench_engine: the engine layer's per-frame and per-call costs beside plain
// loops, and their growth with the scene. `--quick` runs each figure once at
// its smallest size (so the benchmark cannot rot); `--trials N` sets the
// number of interleaved trials (7 by default); `--only TEXT` runs only the
// figures whose name (or section title) holds TEXT.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EngineBench.h"

namespace bench {

// Alternating the two spreads a slow spell of the machine over both sides. At least one trial
// runs, so the medians have a value to pick. They are taken separately, so the ratio printed later
// is one of medians, not a median of per-trial ratios.
Paired Interleave(int trials, const std::function<double()>& subject, const std::function<double()>& baseline) {
  std::vector<double> subjects, baselines;
  for (int i = 0; i < std::max(trials, 1); ++i) {
    baselines.push_back(baseline());
    subjects.push_back(subject());
  }
  return {Percentile(subjects, 0.5), Percentile(baselines, 0.5)};
}

double NanosPerObject(int objects, int rounds, const std::function<void()>& step) {
  // The warm-up stays outside the clock. One call of `step` must cover all the objects: 1,000
  // objects over 200 rounds in 4,000,000 ns come to 20 ns each.
  step();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) step();
  const double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  return nanos / (static_cast<double>(std::max(objects, 1)) * std::max(rounds, 1));
}

void PrintRatio(const std::string& label, const Paired& figure, double goal) {
  std::printf("  %-52s %10.1f ns  loop %8.1f ns  ratio %6.2f x  (goal <= %.1f x)  %s\n", label.c_str(),
              figure.subject, figure.baseline, figure.Ratio(), goal, Verdict(figure.Ratio() <= goal));
  std::fflush(stdout);
}

void PrintBeside(const std::string& label, const Paired& figure, const char* baseline) {
  std::printf("  %-52s %10.1f ns  %s %8.1f ns  ratio %6.2f x  (no goal)\n", label.c_str(), figure.subject, baseline,
              figure.baseline, figure.Ratio());
  std::fflush(stdout);
}

void PrintGrowth(const std::string& label, double small, double large, double goal) {
  // For per-object costs, 1.0 means the total grows linearly: 20 ns rising to 25 ns is 1.25,
  // within a goal of 1.3.
  const double growth = small > 0 ? large / small : 0;
  std::printf("  %-52s small %8.1f ns  large %8.1f ns  growth %5.2f x  ", label.c_str(), small, large, growth);
  if (goal > 0) {
    std::printf("(goal <= %.1f x)  %s\n", goal, Verdict(growth <= goal));
  } else {
    std::printf("(no goal)\n");
  }
  std::fflush(stdout);
}

void PrintSection(const std::string& title) {
  std::printf("\n%s\n", title.c_str());
  std::fflush(stdout);
}

}  // namespace bench

// Returns 2 for bad arguments and 1 when a section throws; a missed goal leaves the result at 0.
int main(int argc, char** argv) {
  bench::EngineOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      options.quick = true;
      // Options apply in order, so a later `--trials 5` overrides this 1, while an earlier one is
      // overwritten.
      options.trials = 1;
    } else if (std::strcmp(argv[i], "--trials") == 0 && i + 1 < argc) {
      options.trials = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      options.only = argv[++i];
    } else {
      // An option given last without its value also ends up here.
      std::fprintf(stderr, "usage: bench_engine [--quick] [--trials N] [--only TEXT]\n");
      return 2;
    }
  }
  try {
    bench::RunPointerBenches(options);
    bench::RunSceneBenches(options);
    bench::RunScriptBenches(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_engine: %s\n", e.what());
    return 1;
  }
  return 0;
}
