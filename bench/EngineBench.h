// EngineBench: what the in-process engine benchmarks share. Each figure is
// timed in trials interleaved with a plain C++ loop that does the least work
// giving the same result, and printed as the median ratio beside its goal;
// growth figures compare the cost per object at a small and a large size.
// Goals are printed (met or MISSED), never asserted.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bench {

struct EngineOptions {
  bool quick = false;  // the smallest size of each figure, one trial: CI runs it so
  int trials = 7;
  std::string only;  // when set, only the figures (or sections) whose name holds it run
};

// Whether the figure or section called `name` runs under `options.only`.
inline bool Selected(const EngineOptions& options, std::string_view name) {
  return options.only.empty() || name.find(options.only) != std::string_view::npos;
}

// Medians, in nanoseconds per object, of a measured step and its plain loop.
struct Paired {
  double subject = 0;
  double baseline = 0;
  double Ratio() const { return baseline > 0 ? subject / baseline : 0; }
};

// Runs `subject` and `baseline` alternately `trials` times; each returns
// nanoseconds per object of one trial. Returns the two medians.
Paired Interleave(int trials, const std::function<double()>& subject, const std::function<double()>& baseline);

// Nanoseconds per object of `objects` runs of `step` repeated `rounds`
// times (one warm-up round first).
double NanosPerObject(int objects, int rounds, const std::function<void()>& step);

// "  <label>  N ns/object  loop M ns  ratio R x  (goal <= G x)  met".
void PrintRatio(const std::string& label, const Paired& figure, double goal);
// The same for a figure whose ratio has no goal of its own, its baseline
// named `baseline`.
void PrintBeside(const std::string& label, const Paired& figure, const char* baseline = "loop");
// "  <label>  small S ns  large L ns  growth R x  (goal <= G x)  met";
// "(no goal)" when `goal` is 0.
void PrintGrowth(const std::string& label, double small, double large, double goal);
// The figures' section heading.
void PrintSection(const std::string& title);

// Each section of bench_engine, in a file of its own.
void RunPointerBenches(const EngineOptions& options);  // colliders, their teardown, the UI pointer, the canvas
void RunSceneBenches(const EngineOptions& options);    // the frame step, tween handles, spawning and cloning
void RunScriptBenches(const EngineOptions& options);   // calls from Lua into exported members

}  // namespace bench
