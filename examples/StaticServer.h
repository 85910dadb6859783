// StaticServer: serves a folder over HTTP on a free loopback port, with byte
// ranges, on a thread of its own (the demo's CDN). Stops and joins when
// destroyed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace examples {

class StaticServer {
 public:
  explicit StaticServer(const std::filesystem::path& root);
  ~StaticServer();
  StaticServer(const StaticServer&) = delete;
  StaticServer& operator=(const StaticServer&) = delete;

  // "http://127.0.0.1:<port>".
  std::string BaseUrl() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace examples
