#include "bench/BenchSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bench {
namespace {

namespace fs = std::filesystem;

// File actions of a child: stdin from /dev/null, stdout (and stderr unless
// piped) to the files named.
class Redirects {
 public:
  Redirects() { posix_spawn_file_actions_init(&actions_); }
  ~Redirects() { posix_spawn_file_actions_destroy(&actions_); }
  Redirects(const Redirects&) = delete;
  Redirects& operator=(const Redirects&) = delete;

  void Open(int fd, const std::string& path, int flags) {
    paths_.push_back(path.empty() ? "/dev/null" : path);  // kept alive until the spawn
    posix_spawn_file_actions_addopen(&actions_, fd, paths_.back().c_str(), flags, 0644);
  }
  void Output(int fd, const std::string& path) { Open(fd, path, O_WRONLY | O_CREAT | O_TRUNC); }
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
  if (error != 0) throw std::runtime_error("BENCH: cannot start " + argv[0] + ": " + std::strerror(error));
  return pid;
}

// Waits for the child and fills in its exit, time and peak resident size.
ChildRun Finish(pid_t pid, Clock::time_point start, ChildRun run) {
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = SecondsSince(start);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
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
    if (run.markSeconds >= 0) continue;
    pending.append(buffer, static_cast<std::size_t>(n));
    if (pending.find(mark) != std::string::npos) {
      run.markSeconds = SecondsSince(start);
    } else if (pending.size() >= mark.size()) {
      pending.erase(0, pending.size() - mark.size() + 1);  // keep what could start the mark
    }
  }
}

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (s >= 0) close(s);
  return port;
}

bool AcceptsConnections(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

std::string NginxConfig(const fs::path& root, const fs::path& work, int port) {
  const std::string w = work.string();
  return "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + w + "/nginx.pid;\nerror_log " + w +
         "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
         "  client_body_temp_path " + w + "/body;\n  proxy_temp_path " + w + "/proxy;\n"
         "  fastcgi_temp_path " + w + "/fastcgi;\n  default_type application/octet-stream;\n"
         "  sendfile on;\n  keepalive_requests 1000000;\n"
         "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    root " + root.string() +
         ";\n  }\n}\n";
}

}  // namespace

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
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

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath) {
  Redirects redirects;
  redirects.Open(0, "", O_RDONLY);
  redirects.Output(1, outPath);
  redirects.Output(2, errPath);
  const Clock::time_point start = Clock::now();
  return Finish(Spawn(argv, redirects), start, ChildRun{});
}

ChildRun RunChildWatching(const std::vector<std::string>& argv, const std::string& mark,
                          const std::string& outPath) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("BENCH: cannot make a pipe");
  Redirects redirects;
  redirects.Open(0, "", O_RDONLY);
  redirects.Output(1, outPath);
  redirects.Dup(fds[1], 2);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  try {
    pid = Spawn(argv, redirects);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  ChildRun run;
  Watch(fds[0], mark, start, run);
  close(fds[0]);
  return Finish(pid, start, run);
}

fs::path MakeWorkFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("BENCH: cannot write " + path.string());
}

// ---- nginx -------------------------------------------------------------------------

Nginx::Nginx(const fs::path& root, const fs::path& work) {
  const fs::path binary = "/usr/sbin/nginx";
  if (!fs::exists(binary)) {
    problem_ = binary.string() + " is not installed (scripts/install-deps installs it)";
    return;
  }
  port_ = FreeLoopbackPort();
  if (port_ <= 0) {
    problem_ = "no free loopback port";
    return;
  }
  fs::create_directories(work);
  const fs::path config = work / "nginx.conf";
  WriteText(config, NginxConfig(fs::absolute(root), fs::absolute(work), port_));
  const fs::path errorLog = work / "error.log";
  Redirects redirects;
  redirects.Open(0, "", O_RDONLY);
  redirects.Output(1, (work / "nginx.out").string());
  redirects.Output(2, (work / "nginx.out").string());
  pid_ = Spawn({binary.string(), "-p", work.string() + "/", "-c", config.string(), "-e", errorLog.string()},
               redirects);
  WaitUntilReady(errorLog);
}

bool Nginx::WaitUntilReady(const fs::path& errorLog) {
  const Clock::time_point start = Clock::now();
  while (SecondsSince(start) < 5) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      problem_ = "nginx stopped at once: " + ReadText(errorLog) + ReadText(errorLog.parent_path() / "nginx.out");
      return false;
    }
    if (AcceptsConnections(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  problem_ = "nginx did not accept connections on port " + std::to_string(port_) + " within 5 s";
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

Nginx::~Nginx() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string Nginx::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace bench
