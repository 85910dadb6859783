// BenchSupport: what the process benchmarks share — timings and their
// printing, child processes timed from spawn to exit with their peak
// resident size, a fresh work folder, and the two servers a run goes
// through. Timings are seconds on the steady clock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// The value at `fraction` (0.5: the median) of `values`, by nearest rank.
double Percentile(std::vector<double> values, double fraction);
double Largest(const std::vector<double>& values);
// "  <label> p50 0.123 s  p90 0.150 s  trials: 0.120 0.123 ..." on one line.
void PrintTimings(const char* label, const std::vector<double>& seconds);
const char* Verdict(bool met);

// What one child process did.
struct ChildRun {
  int exitCode = -1;         // -1 when it did not exit normally
  double seconds = 0;        // spawn to exit
  double peakMiB = -1;       // its peak resident size; -1 when not measured
  double cpuSeconds = -1;    // its user + system time
  double markSeconds = -1;   // spawn to the first stderr bytes holding the mark; -1: never
};

struct ChildOptions {
  std::string outPath;      // its stdout; "" for /dev/null
  std::string errPath;      // its stderr, unless watched; "" for /dev/null
  std::string mark;         // when set, stderr is read as it comes and this text watched for
  bool measurePeak = false; // run it under /usr/bin/time for its peak resident size
};

// Runs `argv` (argv[0] a path, or a name found on PATH) to its end; its
// time is from spawn to exit, its CPU time that of the process itself.
// The peak comes from /usr/bin/time, whose child starts in that small
// process's memory: a child spawned from here would count this process's
// own high-water mark as its peak. Time a run without `measurePeak` to time
// the process alone.
ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});
// Whether peaks can be measured (/usr/bin/time is installed).
bool CanMeasurePeak();
// Writes every file's pending data to disk, so that a timed process that
// follows does not share the disk with writes made before it.
void FlushWrites();

// A fresh, empty folder "<temp>/<name>-<pid>".
std::filesystem::path MakeWorkFolder(const std::string& name);

// One server of a CDN folder, for one part of a run.
struct Server {
  std::string name;            // "loopback CDN" or "nginx"
  std::string baseUrl;         // "http://127.0.0.1:<port>"
  std::filesystem::path cdn;   // the folder it serves, empty at first
  std::filesystem::path work;  // a folder of this part's own
};

// Runs `body` against the loopback CDN (the demo's static server, in this
// process), then against nginx where it starts (a line says why when it
// cannot), each serving a fresh folder under `work`.
void ForEachServer(const std::filesystem::path& work, const std::function<void(const Server&)>& body);

}  // namespace bench
