// NginxServer: /usr/sbin/nginx serving a folder on a free loopback port, so
// that integration tests also run against a real HTTP server. It runs as a
// child process in the foreground (no daemon, no master process), with its
// prefix, configuration, pid file, temporary folders, error log and access
// log in a temporary folder of its own, and is stopped in the destructor.
// When nginx is missing or cannot start, Started() is false and Failure()
// says why (the caller skips).
//
//   NginxServer nginx(folder);
//   if (!nginx.Started()) GTEST_SKIP() << nginx.Failure();
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// One request as nginx logged it once answered.
struct LoggedRequest {
  std::string path;         // decoded ("/a b.txt")
  std::string requestLine;  // as sent ("GET /a%20b.txt HTTP/1.1")
  int status = 0;
  std::string range;        // the Range header, "" when none
  long long bodyBytes = 0;
};

class NginxServer {
 public:
  explicit NginxServer(std::filesystem::path root);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Failure() const { return failure_; }
  // "http://127.0.0.1:<port>".
  std::string BaseUrl() const;

  // The requests logged so far, in order.
  std::vector<LoggedRequest> Logged() const;
  // Requests logged for the decoded `path` (all paths for "").
  int Requests(const std::string& path = "") const;
  // The Range header of the last request logged for `path` ("" when none).
  std::string LastRange(const std::string& path) const;
  // Waits until at least `count` requests are logged: nginx logs a request
  // just after answering it. False when the limit passed first.
  bool WaitForLogged(int count, std::chrono::milliseconds limit) const;

 private:
  bool StartOn(int port);
  void Stop();

  std::filesystem::path root_;
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string failure_;
};

}  // namespace testing_support
