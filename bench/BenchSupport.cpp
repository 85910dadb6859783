/*
 * Runs child programs and measures them from outside, reduces lists of timings to percentiles, and
 * runs a benchmark body against one server after another. A child run follows a fixed order: file
 * actions are set up, the clock starts, the child is spawned, its stderr is drained if a mark is
 * wanted, it is reaped, and its peak is read last. One ChildRun passes through these steps and
 * each fills in its own fields, so a step that is skipped leaves the defaults. Temporary names
 * carry this process's id, which keeps benchmarks running side by side apart.
 */
#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "examples/StaticServer.h"
#include "tests/testing/NginxServer.h"

extern char** environ;

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeCommand = "/usr/bin/time";

// File actions of a child: stdin from /dev/null, stdout (and stderr unless
// piped) to the files named.
class Redirects {
 public:
  Redirects() { posix_spawn_file_actions_init(&actions_); }
  ~Redirects() { posix_spawn_file_actions_destroy(&actions_); }
  // Each init is paired with one destroy; a copy would destroy the same actions twice.
  Redirects(const Redirects&) = delete;
  Redirects& operator=(const Redirects&) = delete;

  void Open(int fd, const std::string& path, int flags) {
    paths_.push_back(path.empty() ? "/dev/null" : path);  // kept alive until the spawn
    posix_spawn_file_actions_addopen(&actions_, fd, paths_.back().c_str(), flags, 0644);
  }
  void Output(int fd, const std::string& path) { Open(fd, path, O_WRONLY | O_CREAT | O_TRUNC); }
  // Actions run in the child in the order added, before close-on-exec takes effect, so `from` may
  // be a close-on-exec pipe end.
  void Dup(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  std::vector<std::string> paths_;
};

// Starts `argv` (argv[0] found on PATH when it has no "/"); throws when it cannot.
pid_t Spawn(const std::vector<std::string>& argv, Redirects& redirects) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], redirects.Get(), nullptr, args.data(), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (error != 0) throw std::runtime_error("BENCH: cannot start " + argv[0] + ": " + std::strerror(error));
  return pid;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Waits for the child and fills in its exit, time and CPU time (its own and
// that of the children it waited for).
ChildRun Finish(pid_t pid, Clock::time_point start, ChildRun run) {
  int status = 0;
  rusage usage{};
  // A signal may interrupt the wait, which then starts again. Success also reaps the child, so a
  // pid can be finished only once.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = SecondsSince(start);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return run;
}

// Reads `fd` to its end, noting when `mark` first went by.
void Watch(int fd, const std::string& mark, Clock::time_point start, ChildRun& run) {
  std::string pending;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // After the mark is found, reading goes on and the bytes are dropped: a full pipe would block
    // the child and it would never exit.
    if (run.markSeconds >= 0) continue;
    pending.append(buffer, static_cast<std::size_t>(n));
    if (pending.find(mark) != std::string::npos) {
      run.markSeconds = SecondsSince(start);
    } else if (pending.size() >= mark.size()) {
      // With a 5-byte mark and 12 bytes pending, 8 are erased and 4 kept, one short of a whole
      // mark, so a mark split across two reads is still found.
      pending.erase(0, pending.size() - mark.size() + 1);  // keep what could start the mark
    }
  }
}

void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) close(fds[i]);
  }
}

// Reads the last line of /usr/bin/time's output file (an earlier one notes
// a non-zero exit): "<peak KiB>"; leaves -1 when unreadable.
void ReadTimeOutput(const fs::path& file, ChildRun& run) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  std::error_code ignored;
  fs::remove(file, ignored);
  double kib = 0;
  // A line of "2048" gives 2 MiB. With a missing or empty file `last` stays empty, nothing is
  // parsed and the peak keeps its -1.
  if (std::sscanf(last.c_str(), "%lf", &kib) == 1) run.peakMiB = kib / 1024;
}

}  // namespace

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Seven values at 0.5 give ceil(3.5) = 4, the fourth smallest; at 0.9 they give ceil(6.3) = 7,
  // the largest. The clamp keeps a fraction of 0 from indexing before the first value.
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void PrintTimings(const char* label, const std::vector<double>& seconds) {
  std::printf("  %-34s p50 %8.3f s  p90 %8.3f s  trials:", label, Percentile(seconds, 0.5),
              Percentile(seconds, 0.9));
  for (const double s : seconds) std::printf(" %.3f", s);
  std::printf("\n");
  std::fflush(stdout);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool CanMeasurePeak() { return fs::exists(kTimeCommand); }

void FlushWrites() { sync(); }

ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  // The name is the same for each call in this process, so measured runs must follow one another,
  // not overlap.
  const fs::path timeFile = fs::temp_directory_path() / ("bench-time-" + std::to_string(getpid()) + ".txt");
  std::vector<std::string> command = argv;
  const bool measure = options.measurePeak && CanMeasurePeak();
  // The figure goes to a file, not to stderr, so it cannot mix with the output being watched for
  // the mark.
  if (measure) command.insert(command.begin(), {kTimeCommand, "--format=%M", "--output=" + timeFile.string()});
  int fds[2] = {-1, -1};
  // Close-on-exec keeps the pipe's own descriptors out of the child's program; the copy made on
  // descriptor 2 does not inherit the flag and stays open.
  if (!options.mark.empty() && pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("BENCH: cannot make a pipe");
  Redirects redirects;
  redirects.Open(0, "", O_RDONLY);
  redirects.Output(1, options.outPath);
  if (options.mark.empty()) {
    redirects.Output(2, options.errPath);
  } else {
    redirects.Dup(fds[1], 2);
  }
  const Clock::time_point start = Clock::now();
  ChildRun run;
  pid_t pid = -1;
  try {
    pid = Spawn(command, redirects);
  } catch (...) {
    CloseBoth(fds);
    throw;
  }
  // The parent's write end must go before Watch, which reads until every write end is closed and
  // would otherwise never see the end.
  if (fds[1] >= 0) close(fds[1]);
  if (fds[0] >= 0) Watch(fds[0], options.mark, start, run);
  if (fds[0] >= 0) close(fds[0]);
  run = Finish(pid, start, run);
  // Read only after Finish, since the file is complete once the time process has exited.
  if (measure) ReadTimeOutput(timeFile, run);
  return run;
}

fs::path MakeWorkFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  // Clears what an earlier process with the same id left; a second call with the same name in this
  // process empties the folder too.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// ---- the servers ---------------------------------------------------------------------

void ForEachServer(const fs::path& work, const std::function<void(const Server&)>& body) {
  {
    // The inner scope destroys the loopback server before nginx is started. `body` gets a
    // reference to a local, so it must not keep it after returning.
    Server loopback{"loopback CDN", "", work / "loopback-cdn", work / "loopback"};
    fs::create_directories(loopback.cdn);
    fs::create_directories(loopback.work);
    examples::StaticServer server(loopback.cdn);
    loopback.baseUrl = server.BaseUrl();
    body(loopback);
  }
  Server nginx{"nginx", "", work / "nginx-cdn", work / "nginx"};
  fs::create_directories(nginx.cdn);
  fs::create_directories(nginx.work);
  testing_support::NginxServer server(nginx.cdn);
  if (!server.Started()) {
    std::printf("\n== nginx: skipped, it cannot start here: %s\n", server.Failure().c_str());
    return;
  }
  nginx.baseUrl = server.BaseUrl();
  body(nginx);
}

}  // namespace bench
