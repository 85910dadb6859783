// Requests over libcurl's multi interface. Each transfer has an easy handle
// of its own; the multi handle keeps the connection cache, so keep-alive
// connections are reused between requests to the same server.
#include "platform/engine/ErrorText.h"
#include "platform/net/Curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine::net {
namespace {

std::string g_caFile;

// Large reads: fewer calls per megabyte for large files, while a resumable
// job (whose buffer this is too) stays within a few hundred KiB of idle.
constexpr long kReceiveBufferBytes = 64 * 1024;

// Runs `step` for a callback; an exception stops the transfer instead of
// crossing libcurl's C frames. False when it threw.
template <class Step>
bool Guarded(Transfer& t, Step step) noexcept {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    t.failure = e.what();
  } catch (...) {
    t.failure = "an unknown error while taking the reply";
  }
  return false;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  return Guarded(t, [&] { TakeBody(t, data, bytes); }) ? bytes : 0;  // 0 stops the transfer
}

// Reserves ahead for an announced length, at most the size the caller expects.
void ReserveAhead(Transfer& t, curl_off_t total) {
  if (t.file) return;
  const auto ahead = static_cast<std::size_t>(std::min<std::int64_t>(total, t.expectedSize));
  if (t.body.capacity() < ahead) t.body.reserve(ahead);
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (total > 0) {
    t.progress = static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
    if (!Guarded(t, [&] { ReserveAhead(t, total); })) return 1;
  }
  return t.abandoned ? 1 : 0;  // a non-zero answer aborts an abandoned transfer
}

}  // namespace

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetTrustedAuthorities(std::string caFile) { g_caFile = std::move(caFile); }
const std::string& TrustedAuthorities() { return g_caFile; }

void SetSharedOptions(void* handle, char* errors) {
  CURL* easy = static_cast<CURL*>(handle);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  if (!g_caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, g_caFile.c_str());
}

std::string FailureText(int code, const char* errors) {
  if (code == CURLE_FILESIZE_EXCEEDED) {
    return "the reply announces a body longer than the " + std::to_string(kMaxBodyBytes) + " bytes a download may hold";
  }
  return errors[0] ? errors : curl_easy_strerror(static_cast<CURLcode>(code));
}

struct CurlMulti::Running {
  std::shared_ptr<Transfer> transfer;
  CURL* easy = nullptr;
  char errors[CURL_ERROR_SIZE] = {};
};

CurlMulti::CurlMulti() {
  InitCurl();
  multi_ = curl_multi_init();
}

CurlMulti::~CurlMulti() {
  for (auto& [easy, running] : running_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), running->easy);
    curl_easy_cleanup(running->easy);
  }
  for (void* easy : idle_) curl_easy_cleanup(static_cast<CURL*>(easy));
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

namespace {
constexpr std::size_t kIdleHandles = 4;
}  // namespace

void CurlMulti::Release(void* easy) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
  if (idle_.size() < kIdleHandles) {
    idle_.push_back(easy);
  } else {
    curl_easy_cleanup(static_cast<CURL*>(easy));
  }
}

void CurlMulti::Add(std::shared_ptr<Transfer> transfer) {
  auto running = std::make_unique<Running>();
  CURL* easy = nullptr;
  if (idle_.empty()) {
    easy = curl_easy_init();
  } else {
    easy = static_cast<CURL*>(idle_.back());
    idle_.pop_back();
    curl_easy_reset(easy);  // every option back to its default; connections stay with the multi
  }
  Transfer* t = transfer.get();
  curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
  SetSharedOptions(easy, running->errors);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (t->timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(t->timeoutSeconds));
  running->transfer = std::move(transfer);
  running->easy = easy;
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  running_[easy] = std::move(running);
}

void CurlMulti::Complete(void* easy, int result) {
  auto it = running_.find(easy);
  if (it == running_.end()) return;
  Running& r = *it->second;
  Transfer& t = *r.transfer;
  long code = 0;
  curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &code);
  t.responseCode = code;
  if (!t.failure.empty()) {
    FailTransfer(t, t.failure);  // a callback stopped it
  } else if (result != CURLE_OK) {
    FailTransfer(t, FailureText(result, r.errors));
  } else if (code >= 400) {
    t.httpError = true;
    t.error = ErrorText("NET", t.url, std::string("HTTP ") + std::to_string(code));
    t.file.reset();
  } else {
    FinishBody(t);
    if (t.error.empty()) t.progress = 1;
  }
  t.done = true;
  Release(r.easy);
  running_.erase(it);
}

void CurlMulti::DropAbandoned() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (!it->second->transfer->abandoned) {
      ++it;
      continue;
    }
    Release(it->second->easy);
    it = running_.erase(it);
  }
}

void CurlMulti::Perform() {
  DropAbandoned();
  if (running_.empty()) return;
  int still = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &still);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
    if (message->msg == CURLMSG_DONE) Complete(message->easy_handle, message->data.result);
  }
}

void CurlMulti::Wait(int milliseconds) {
  if (running_.empty()) return;
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, nullptr);
}

}  // namespace engine::net
