/*
 * Runs nginx as a child process on a free loopback port and reports what it was asked for. The
 * constructor makes a private folder, picks a port and hands it to StartOn, which writes the
 * configuration, spawns nginx and polls until it answers. pid_ and port_ are set on success alone,
 * so a positive pid_ means a running child that Stop must end and reap. The query methods share no
 * cached state: they go through Logged, which reads the access log anew on each call.
 */
#include "tests/testing/NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr int kAttempts = 5;                 // another process may take the chosen port first
constexpr auto kStartLimit = 15s;            // generous: a loaded machine starts nginx slowly
constexpr auto kStopLimit = 10s;
// Shared by the start, stop and log-wait loops.
constexpr auto kPollInterval = 10ms;

// A loopback port that was free a moment ago: bound as port 0, read back, released.
int FreeLoopbackPort() {
  // Returns 0 on failure, which the constructor treats as no port.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // Port 0 lets the kernel choose; getsockname then overwrites `address` with the port it chose.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool AcceptsConnections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// A file that is missing or cannot be opened reads as "", so callers may ask for a log before
// nginx has created it.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The whole configuration: one foreground process, everything it writes inside `folder`.
std::string Configuration(const fs::path& folder, const fs::path& root, int port) {
  std::ostringstream c;
  if (geteuid() == 0) c << "user root root;\n";  // as root: no look-up of an unprivileged user
  // With no daemon and no master, the spawned pid is the serving process itself, so waitpid and
  // kill act on the right one.
  c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
    << "pid " << Quoted(folder / "nginx.pid") << ";\n"
    << "error_log " << Quoted(folder / "error.log") << ";\n"
    << "events { worker_connections 64; }\n"
    << "http {\n"
    << "  default_type application/octet-stream;\n"
    << "  log_format road '$uri|$status|$http_range|$body_bytes_sent|$request';\n"
    << "  access_log " << Quoted(folder / "access.log") << " road;\n";
  // nginx creates the last folder of each path but not its parent, so the constructor makes "temp"
  // beforehand.
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    c << "  " << temp << "_temp_path " << Quoted(folder / "temp" / temp) << ";\n";
  }
  c << "  server {\n"
    << "    listen 127.0.0.1:" << port << ";\n"
    << "    root " << Quoted(root) << ";\n"
    << "    location / { }\n"
    << "  }\n"
    << "}\n";
  return c.str();
}

// Splits "a|b|c|d|rest" into its first four fields and the rest (the request line may hold "|").
LoggedRequest ParseLine(const std::string& line) {
  // "/a.txt|206|bytes=0-3|4|GET /a.txt HTTP/1.1" gives path "/a.txt", status 206, range
  // "bytes=0-3", 4 body bytes and the request line. A line with fewer than four bars gives a
  // default entry.
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t bar = line.find('|', at);
    if (bar == std::string::npos) return {};
    fields.push_back(line.substr(at, bar - at));
    at = bar + 1;
  }
  LoggedRequest request;
  request.path = fields[0];
  request.status = std::atoi(fields[1].c_str());
  // nginx logs "-" for a header that was not sent.
  request.range = fields[2] == "-" ? "" : fields[2];
  request.bodyBytes = std::atoll(fields[3].c_str());
  request.requestLine = line.substr(at);
  return request;
}

}  // namespace

// nginx would resolve a relative root against its prefix, the temporary folder, so the path is
// made absolute first.
NginxServer::NginxServer(fs::path root) : root_(fs::absolute(std::move(root))) {
  if (!fs::exists(kNginx)) {
    failure_ = std::string("nginx is not installed at ") + kNginx + " (scripts/install-deps installs nginx-light)";
    return;
  }
  // mkdtemp replaces the X's in place, so `pattern` must be writable and holds the real folder
  // name afterwards.
  std::string pattern = (fs::temp_directory_path() / "startshell-nginx-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    failure_ = "cannot make a folder for nginx from " + pattern;
    return;
  }
  folder_ = pattern;
  fs::create_directories(folder_ / "temp");
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int port = FreeLoopbackPort();
    if (port > 0 && StartOn(port)) return;
    // Another port helps only when the chosen one was taken; any other error would repeat, so the
    // loop ends with its message in failure_.
    if (ReadText(folder_ / "error.log").find("Address already in use") == std::string::npos) break;
  }
}

NginxServer::~NginxServer() {
  // nginx must be gone before its folder is removed, or it could still be writing there.
  Stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

bool NginxServer::StartOn(int port) {
  const fs::path config = folder_ / "nginx.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before nginx
  // reads it.
  std::ofstream(config, std::ios::trunc) << Configuration(folder_, root_, port);
  std::error_code ignored;
  // An old error log could make the constructor see a port conflict that is not this attempt's,
  // and an old pid file could pass the readiness check too early.
  fs::remove(folder_ / "error.log", ignored);
  fs::remove(folder_ / "nginx.pid", ignored);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = (folder_ / "output.log").string();
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The actions run in the order added: descriptor 1 must already be the log when it is copied to
  // 2.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string prefix = folder_.string() + "/";
  const std::string configText = config.string();
  const std::string errorLog = (folder_ / "error.log").string();
  // -e names the error log on the command line, so errors met before the configuration is read
  // land there too.
  std::vector<std::string> args = {kNginx, "-p", prefix, "-c", configText, "-e", errorLog};
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must stay unchanged until the spawn; the null
  // pointer ends the list.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kNginx, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    failure_ = std::string("cannot start ") + kNginx;
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // WNOHANG returns 0 while the child runs. Getting its pid back means it has exited and is now
    // reaped, so no kill follows.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      failure_ = "nginx exited at start: " + ReadText(folder_ / "error.log") + ReadText(folder_ / "output.log");
      return false;
    }
    // The pid file is written once the port is bound, so a connection is nginx's.
    if (fs::exists(folder_ / "nginx.pid") && AcceptsConnections(port)) {
      pid_ = pid;
      port_ = port;
      return true;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // pid_ is still -1 here, so Stop would not end this child; it is killed and reaped on the spot.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  failure_ = "nginx did not accept connections within 15 s: " + ReadText(folder_ / "error.log");
  return false;
}

void NginxServer::Stop() {
  // Also guards the kill below: a pid of -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // SIGKILL cannot be caught or ignored, so the blocking wait that follows can be relied on to
  // reap the child.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string NginxServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<LoggedRequest> NginxServer::Logged() const {
  std::vector<LoggedRequest> requests;
  std::istringstream lines(ReadText(folder_ / "access.log"));
  for (std::string line; std::getline(lines, line);) requests.push_back(ParseLine(line));
  return requests;
}

int NginxServer::Requests(const std::string& path) const {
  int count = 0;
  // The condition groups as (empty or equal) ? 1 : 0, and its result is added to the count.
  for (const LoggedRequest& r : Logged()) count += path.empty() || r.path == path ? 1 : 0;
  return count;
}

std::string NginxServer::LastRange(const std::string& path) const {
  std::string range;
  for (const LoggedRequest& r : Logged()) {
    // Later matches overwrite earlier ones, so a last request without a Range header gives "" even
    // if an earlier one had it.
    if (r.path == path) range = r.range;
  }
  return range;
}

bool NginxServer::WaitForLogged(int count, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The count covers all paths since the start, not since this call. It is tested before the
  // deadline, so enough logged requests give true even with a zero limit.
  while (Requests() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace testing_support
