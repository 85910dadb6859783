#include "examples/StaticServer.h"

#include <httplib.h>

#include <stdexcept>

namespace examples {

StaticServer::StaticServer(const std::filesystem::path& root) : server_(std::make_unique<httplib::Server>()) {
  if (!server_->set_mount_point("/", root.string())) {
    throw std::runtime_error("cannot serve " + root.string() + ": not a folder");
  }
  server_->set_keep_alive_timeout(1);  // stopping waits for idle keep-alive connections
  server_->set_tcp_nodelay(true);      // small replies on a kept-alive connection go out at once
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

StaticServer::~StaticServer() {
  server_->stop();
  thread_.join();
}

std::string StaticServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace examples
