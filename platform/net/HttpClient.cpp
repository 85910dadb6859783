// The blocking client: one easy handle, reused between requests so that a
// keep-alive connection serves the next request to the same server.
#include "platform/engine/ErrorText.h"
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "platform/net/Curl.h"

namespace engine::net {
namespace {

struct Call {
  CURL* easy;
  const HttpClient::HeadersFn* onHeaders;
  const HttpClient::BlockFn* onBlock;
  HttpResult* result;
  bool headersSeen = false;
  std::string failure;  // why a callback stopped the transfer
};

// Runs on the first body block, or after the transfer for a reply without a body; the flag makes
// the second call do nothing, so the caller's header callback runs at most once per request and
// before the first block.
void SeeHeaders(Call& call) {
  if (call.headersSeen) return;
  call.headersSeen = true;
  curl_easy_getinfo(call.easy, CURLINFO_RESPONSE_CODE, &call.result->status);
  // Stays -1 when the server announces no length, which is what the result and the callback then
  // report.
  curl_off_t length = -1;
  curl_easy_getinfo(call.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  call.result->contentLength = length;
  if (call.onHeaders && *call.onHeaders) (*call.onHeaders)(call.result->status, length);
}

// Hands one block to the caller; false stops the transfer.
bool TakeBlock(Call& call, const char* data, size_t bytes) {
  SeeHeaders(call);
  // Compares with the room that is left: with 100 bytes left, a block of 101 is refused whole,
  // neither handed over nor counted. This also catches replies that announced no length.
  if (static_cast<std::int64_t>(bytes) > kMaxBodyBytes - call.result->bodyBytes) {
    call.failure = "the body is longer than " + std::to_string(kMaxBodyBytes) + " bytes";
    return false;
  }
  // The count grows only after the caller has taken the block, so a refused block is missing from
  // bodyBytes. No failure text is set here; the reason then comes from libcurl.
  if (call.onBlock && *call.onBlock && !(*call.onBlock)(data, bytes)) return false;
  call.result->bodyBytes += static_cast<std::int64_t>(bytes);
  return true;
}

// The caller's callbacks may throw: the exception stops the transfer here
// instead of crossing libcurl's C frames.
size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
  // The Call lives on the stack of Run, which blocks until the transfer ends, so the pointer holds
  // for every block.
  Call& call = *static_cast<Call*>(user);
  const size_t bytes = size * count;
  try {
    return TakeBlock(call, data, bytes) ? bytes : 0;  // 0 stops the transfer
  } catch (const std::exception& e) {
    call.failure = e.what();
  } catch (...) {
    call.failure = "an unknown error while taking the reply";
  }
  return 0;
}

// Sorts libcurl's codes into the few kinds a caller can act on. When OnBody returns 0 for a block,
// libcurl ends with CURLE_WRITE_ERROR, so a caller's refusal, a body over the limit and a thrown
// exception all become Aborted.
HttpError Classify(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return HttpError::Connection;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return HttpError::Tls;
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK: return HttpError::Aborted;
    default: return HttpError::Other;
  }
}

}  // namespace

std::string to_string(HttpError error) {
  switch (error) {
    case HttpError::None: return "no error";
    case HttpError::Connection: return "the connection failed or was cut";
    case HttpError::Timeout: return "the server did not answer in time";
    case HttpError::Tls: return "the secure connection failed";
    case HttpError::Aborted: return "the transfer was stopped";
    case HttpError::Other: return "the transfer failed";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "the transfer failed";
}

std::ostream& operator<<(std::ostream& out, HttpError error) {
  return out << to_string(error) << " (" << static_cast<int>(error) << ")";
}

// The comma runs InitCurl first: libcurl's global set-up must be finished before a handle is made.
HttpClient::HttpClient() : easy_((InitCurl(), curl_easy_init())) {}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(easy_)); }

HttpResult HttpClient::Get(const std::string& url, std::int64_t rangeFrom, const HeadersFn& onHeaders,
                           const BlockFn& onBlock) {
  return Run(url, false, rangeFrom, &onHeaders, &onBlock);
}

HttpResult HttpClient::Head(const std::string& url) { return Run(url, true, -1, nullptr, nullptr); }

HttpResult HttpClient::Run(const std::string& url, bool head, std::int64_t rangeFrom, const HeadersFn* onHeaders,
                           const BlockFn* onBlock) {
  CURL* easy = static_cast<CURL*>(easy_);
  // Clears the previous request's options, among them pointers to that call's locals (its error
  // buffer and Call). Open connections survive a reset, so keep-alive still works.
  curl_easy_reset(easy);
  HttpResult result;
  Call call{easy, onHeaders, onBlock, &result, false, {}};
  char errors[CURL_ERROR_SIZE] = {};
  // 100 gives "100-", from byte 100 to the end, and 0 gives "0-"; a negative start gives an empty
  // string, and no range is asked for.
  const std::string range = rangeFrom >= 0 ? std::to_string(rangeFrom) + "-" : std::string();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  SetSharedOptions(easy, errors);
  curl_easy_setopt(easy, CURLOPT_NOBODY, head ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &call);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit of 1 byte per second, this ends a transfer that stalls for the read
  // time-out. libcurl counts whole seconds: 30000 ms gives 30, while 500 ms would give 0, which
  // turns the check off, so 1 is the least.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(readTimeout_.count() / 1000)));
  if (!range.empty()) curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
  const CURLcode code = curl_easy_perform(easy);
  if (code == CURLE_OK) SeeHeaders(call);  // a reply without a body still has its status
  if (code != CURLE_OK) {
    result.error = Classify(code);
    // A callback's own reason goes first, since libcurl knows only that the write failed. Status
    // and byte count keep what arrived before the failure.
    const std::string why = call.failure.empty() ? FailureText(code, errors) : call.failure;
    result.errorText = ErrorText("NET", url,
                                 to_string(result.error) + ": " + why + " (" + std::to_string(result.bodyBytes) +
                                     " bytes received)");
  }
  return result;
}

}  // namespace engine::net
