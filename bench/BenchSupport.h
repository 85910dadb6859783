// BenchSupport: what the process benchmarks share — timings and their
// printing, child processes timed from spawn to exit with their peak
// resident size, a fresh work folder, and an nginx serving a folder on a
// loopback port. Timings are seconds on the steady clock.
#pragma once

#include <chrono>
#include <filesystem>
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
  double peakMiB = 0;        // its peak resident size
  double markSeconds = -1;   // spawn to the first stderr line holding the mark; -1: never
};

// Runs `argv` (argv[0] a path) to its end; its stdout and stderr go to the
// files named ("" for /dev/null).
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& outPath = "",
                  const std::string& errPath = "");
// As RunChild, reading the child's stderr as it comes and noting when a line
// holding `mark` arrived.
ChildRun RunChildWatching(const std::vector<std::string>& argv, const std::string& mark,
                          const std::string& outPath = "");

// A fresh, empty folder "<temp>/<name>-<pid>".
std::filesystem::path MakeWorkFolder(const std::string& name);
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// nginx (/usr/sbin/nginx) serving `root` on a free loopback port, with its
// own prefix, configuration, pid and logs under `work`, in the foreground
// as one process. Stopped when destroyed. Running() is false, with the
// reason in Problem(), when it could not start.
class Nginx {
 public:
  Nginx(const std::filesystem::path& root, const std::filesystem::path& work);
  ~Nginx();
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Problem() const { return problem_; }
  // "http://127.0.0.1:<port>".
  std::string BaseUrl() const;

 private:
  bool WaitUntilReady(const std::filesystem::path& errorLog);

  pid_t pid_ = -1;
  int port_ = 0;
  std::string problem_;
};

}  // namespace bench
