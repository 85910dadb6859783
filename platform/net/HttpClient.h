// HttpClient: a blocking HTTP(S) client for worker threads, over libcurl's
// easy interface (one handle per client; not shared between threads). GET
// with an optional byte range, HEAD, connect and read time-outs, the status
// and content length, and the body handed over block by block. Redirects
// are followed as by the network service (http and https only, at most
// kMaxRedirects). A reply of any status is a response; only a failure to
// get one is an error, and so is a body longer than 2^31 - 1 bytes or a
// callback that throws (the transfer stops; errorText gives the reason). A
// range that the server ignores (200 instead of 206) is a status for the caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace engine::net {

enum class HttpError { None, Connection, Timeout, Tls, Aborted, Other };

std::string to_string(HttpError error);
std::ostream& operator<<(std::ostream& out, HttpError error);

struct HttpResult {
  HttpError error = HttpError::None;
  std::string errorText;       // a sentence naming the address and what failed
  long status = 0;             // the reply's status (0 without a reply)
  std::int64_t contentLength = -1;  // of this reply's body; -1 when the server gave none
  std::int64_t bodyBytes = 0;  // body bytes handed to the caller
  explicit operator bool() const { return error == HttpError::None; }
};

class HttpClient {
 public:
  // Called once the reply's headers are in: status and content length (-1: none).
  using HeadersFn = std::function<void(long status, std::int64_t contentLength)>;
  // Called for each block of the body; returning false stops the transfer
  // (the result is then HttpError::Aborted).
  using BlockFn = std::function<bool(const char* data, std::size_t size)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Time to connect and get the reply's headers.
  void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
  // Longest time without any data while the reply comes in.
  void SetReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }

  // GET `url`; from byte `rangeFrom` to the end when it is 0 or more ("bytes=N-").
  HttpResult Get(const std::string& url, std::int64_t rangeFrom, const HeadersFn& onHeaders, const BlockFn& onBlock);
  HttpResult Head(const std::string& url);

 private:
  HttpResult Run(const std::string& url, bool head, std::int64_t rangeFrom, const HeadersFn* onHeaders,
                 const BlockFn* onBlock);

  void* easy_;
  std::chrono::milliseconds connectTimeout_{30000};
  std::chrono::milliseconds readTimeout_{30000};
};

}  // namespace engine::net
