#include "tests/testing/LoopbackCdn.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The start of an open-ended or closed range "bytes=N-" / "bytes=N-M"; -1 when none.
long long RangeStart(const std::string& range, long long& end) {
  end = -1;
  if (range.rfind("bytes=", 0) != 0) return -1;
  const std::string bounds = range.substr(6);
  const auto dash = bounds.find('-');
  if (dash == std::string::npos || dash == 0) return -1;
  if (dash + 1 < bounds.size()) end = std::atoll(bounds.c_str() + dash + 1);
  return std::atoll(bounds.substr(0, dash).c_str());
}

bool InsideRoot(const std::string& path) {
  return path.find("..") == std::string::npos && path.find('\0') == std::string::npos;
}

}  // namespace

TlsFiles MakeTestCertificate(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  TlsFiles files{folder / "cdn-cert.pem", folder / "cdn-key.pem"};
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                              " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                              files.key.string() + "' -out '" + files.certificate.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make a test certificate with openssl");
  return files;
}

LoopbackCdn::LoopbackCdn(std::filesystem::path root, const TlsFiles* tls) : root_(std::move(root)) {
  if (tls) {
    server_ = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
    tls_ = true;
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    // The server would apply ranges itself; the fixture answers them, so that
    // a fault can ignore them.
    const_cast<httplib::Request&>(req).ranges.clear();
    Handle(req.path, req.get_header_value("Range"), &res);
  };
  server_->Get(".*", handler);
  server_->set_keep_alive_timeout(1);  // stopping waits for idle keep-alive connections
  server_->set_tcp_nodelay(true);      // small replies on a kept-alive connection go out at once
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("LoopbackCdn: cannot bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

LoopbackCdn::~LoopbackCdn() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  thread_.join();
}

std::string LoopbackCdn::BaseUrl() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void LoopbackCdn::SetFault(const std::string& path, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[path] = std::move(fault);
}

void LoopbackCdn::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void LoopbackCdn::Release() {
  {
    std::lock_guard lock(mutex_);
    releasedFlag_ = true;
  }
  released_.notify_all();
}

int LoopbackCdn::Requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  if (!path.empty()) {
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
  }
  int total = 0;
  for (const auto& [p, n] : requests_) total += n;
  return total;
}

std::string LoopbackCdn::LastRange(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = ranges_.find(path);
  return it == ranges_.end() ? std::string() : it->second;
}

Fault LoopbackCdn::FaultFor(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  return it == faults_.end() ? Fault{} : it->second;
}

void LoopbackCdn::ReleasePiece() {
  {
    std::lock_guard lock(mutex_);
    ++releasedPieces_;
  }
  released_.notify_all();
}

bool LoopbackCdn::WaitForPiece(int piece) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return releasedPieces_ > piece || stopping_; });
  return !stopping_;
}

void LoopbackCdn::WaitWhileStalled() {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return releasedFlag_ || stopping_; });
}

void LoopbackCdn::Handle(const std::string& path, const std::string& range, void* out) {
  auto& res = *static_cast<httplib::Response*>(out);
  {
    std::lock_guard lock(mutex_);
    ++requests_[path];
    ranges_[path] = range;
  }
  const Fault fault = FaultFor(path);
  if (fault.kind == Fault::Stall) WaitWhileStalled();
  if (fault.kind == Fault::HttpError) {
    res.status = fault.status;
    return;
  }
  if (fault.kind == Fault::Redirect) {
    res.set_redirect(fault.content, fault.status);
    return;
  }
  if (fault.kind == Fault::HugeLength) {
    res.set_content_provider(static_cast<std::size_t>(fault.number), "application/octet-stream",
                             [](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write("0123456789", 10);
                               return false;  // closes the connection
                             });
    return;
  }
  const std::filesystem::path file = root_ / path.substr(1);
  if (!InsideRoot(path) || !std::filesystem::is_regular_file(file)) {
    res.status = 404;
    return;
  }
  std::string body = fault.kind == Fault::WrongFile ? fault.content : ReadFile(file);
  long long end = -1;
  const long long start = fault.kind == Fault::IgnoreRange ? -1 : RangeStart(range, end);
  const auto size = static_cast<long long>(body.size());
  res.status = 200;
  if (start >= 0) {
    if (start >= size) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    const long long last = end >= 0 && end < size ? end : size - 1;
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(last) + "/" +
                                        std::to_string(size));
    body = body.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(last - start + 1));
  }
  if (fault.kind == Fault::ShortBody) body.resize(body.size() / 2);
  if (fault.kind == Fault::Trickle) {
    auto shared = std::make_shared<std::string>(std::move(body));
    const auto pieces = static_cast<std::size_t>(fault.number);
    res.set_chunked_content_provider("application/octet-stream", [this, shared, pieces](std::size_t, httplib::DataSink& sink) {
      const std::size_t step = (shared->size() + pieces - 1) / pieces;
      for (std::size_t i = 0; i < pieces; ++i) {
        if (!WaitForPiece(static_cast<int>(i))) return false;
        const std::size_t at = std::min(i * step, shared->size());
        if (!sink.write(shared->data() + at, std::min(step, shared->size() - at))) return false;
      }
      sink.done();
      return true;
    });
    return;
  }
  if (fault.kind == Fault::CutConnection) {
    auto shared = std::make_shared<std::string>(std::move(body));
    res.set_content_provider(shared->size(), "application/octet-stream",
                             [shared](std::size_t, std::size_t, httplib::DataSink& sink) {
                               sink.write(shared->data(), shared->size() / 2);
                               return false;  // closes the connection half-way
                             });
    return;
  }
  res.set_content(body, "application/octet-stream");
}

}  // namespace testing_support
