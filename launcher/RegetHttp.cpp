// The resumable download job. The worker writes the body through a 1 MiB
// buffer, flushing once per megabyte; a stop keeps every byte read so far
// in the partial file. Failures are logged at the plain level, never thrown.
// Redirects are followed (http and https only), as the client does.
#include "launcher/RegetHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "launcher/FileMgr.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"

namespace Launcher {
namespace {

constexpr std::size_t kReadSize = 1024;  // what a job stopped before its reply still takes
constexpr std::size_t kWriteBufferSize = 1048576;
constexpr std::chrono::milliseconds kTimeout{30000};

std::int64_t FileLength(std::FILE* file) {
  std::fseek(file, 0, SEEK_END);
  return static_cast<std::int64_t>(std::ftell(file));
}

// Why the worker's last write to its partial file failed; "" when none did.
// Each job's worker is a thread of its own, so the reason stays with its job.
thread_local std::string t_writeError;

// Opens the partial file `relative` beneath `savepath` for writing without
// truncating it, creating it (and its folders) when missing; no link on the
// way is followed, and whatever stands at its place that is not a regular
// file with a single link (a symbolic or hard link, a named pipe) is
// replaced by a new, empty partial file.
std::FILE* OpenPartial(const std::string& savepath, const std::string& relative) {
  engine::FileDescriptor fd = engine::OpenOwnFileBeneath(savepath, relative, O_RDWR);
  std::FILE* file = ::fdopen(fd.Get(), "r+b");
  if (!file) throw engine::IoError("RegetHttp: [" + savepath + "/" + relative + "] cannot open: " + std::strerror(errno));
  fd.Release();
  return file;
}

void WriteOut(std::FILE* file, std::vector<char>& buffer) {
  if ((!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) ||
      std::fflush(file) != 0) {
    t_writeError = std::strerror(errno);
    throw engine::IoError("RegetHttp: cannot write the partial file: " + t_writeError);
  }
  buffer.clear();
}

}  // namespace

const std::string RegetHttp::EXTENNAME = ".download";

// What one request learns and holds while its body comes in.
struct RegetHttp::Fetch {
  std::int64_t have = 0;
  std::int64_t total = -1;  // -1: the reply gave no length
  long status = 0;
  bool refused = false;     // a status that is not the file
  bool stopped = false;
  std::vector<char> buffer;
};

RegetHttp::RegetHttp(std::string subpath, std::string fname, int len)
    : m_SubPath(std::move(subpath)), m_Fname(std::move(fname)), m_RequestLen(len) {}

void RegetHttp::Download(const std::string& url, const std::string& savepath, const std::string& fname) {
  m_Url = url;
  m_IsStop.store(false);
  std::shared_ptr<RegetHttp> self = weak_from_this().lock();
  if (!self) throw std::logic_error("RegetHttp: a job must be owned by a std::shared_ptr");
  try {
    m_Thread = std::thread([self, url, savepath, fname] { self->Work(savepath, fname, url); });
  } catch (const std::system_error& e) {  // reported as a failed job, so the launcher does not wait for ever
    m_Error = "RegetHttp: [" + url + "] cannot start the download thread: " + e.what();
    engine::Log(m_Error);
    m_HasComplete.store(true, std::memory_order_release);
    return;
  }
  m_Thread.detach();
}

void RegetHttp::Close() { m_IsStop.store(true); }

void RegetHttp::Work(const std::string& savepath, const std::string& fname, const std::string& url) {
  m_HasComplete.store(false);
  t_writeError.clear();
  std::FILE* file = nullptr;
  std::string partial;
  try {
    const std::string relative = FileMgr::PathInStore(savepath, "/", fname).substr(savepath.size() + 1);
    partial = relative + EXTENNAME;
    // The name's folders, one-letter ones included, are made so that every listed file can be stored.
    file = OpenPartial(savepath, partial);
    const std::int64_t have = FileLength(file);
    bool complete = true;
    if (have >= m_RequestLen) {
      m_Progress.store(100);
    } else {
      complete = Receive(file, have, url);
    }
    const bool closed = std::fclose(std::exchange(file, nullptr)) == 0;
    if (!closed && t_writeError.empty()) t_writeError = std::strerror(errno);
    if (complete && t_writeError.empty()) engine::RenameBeneath(savepath, partial, savepath, relative, false);
  } catch (const std::exception& e) {
    m_Error = e.what();
  }
  if (file) std::fclose(file);
  if (!t_writeError.empty()) m_Error = "RegetHttp: [" + savepath + "/" + partial + "] cannot write: " + t_writeError;
  if (!m_Error.empty()) engine::Log(m_Error);
  m_HasComplete.store(true, std::memory_order_release);
}

bool RegetHttp::Receive(std::FILE* file, std::int64_t have, const std::string& url) {
  Fetch f;
  f.have = have;
  f.buffer.reserve(kWriteBufferSize);
  auto onHeaders = [&](long status, std::int64_t contentLength) {
    f.status = status;
    if (status != 200 && status != 206) {
      f.refused = true;
      return;
    }
    if (f.have > 0 && status != 206) {  // the whole file came instead of the part: start again
      if (ftruncate(fileno(file), 0) != 0) {  // no throwing through the transfer's callbacks
        f.refused = true;
        engine::Log("RegetHttp: [" + url + "] cannot empty the partial file");
        return;
      }
      f.have = 0;
    }
    f.total = contentLength >= 0 ? contentLength + f.have : -1;
    if (f.total > std::numeric_limits<int>::max()) {
      f.refused = true;
      engine::Log("RegetHttp: [" + url + "] the file is larger than 2 GiB");
      return;
    }
    if (f.total >= 0) m_Length.store(static_cast<int>(f.total));
    std::fseek(file, static_cast<long>(f.have), SEEK_SET);
  };
  auto onBlock = [&](const char* data, std::size_t size) {
    if (f.refused) return false;
    try {
      return Take(f, file, data, size);
    } catch (const std::exception& e) {  // no throwing through the transfer's callbacks
      engine::Log(e.what());
      f.refused = true;
      return false;
    }
  };
  engine::net::HttpClient client;
  client.SetConnectTimeout(kTimeout);
  client.SetReadTimeout(kTimeout);
  const engine::net::HttpResult result = client.Get(url, have, onHeaders, onBlock);
  if (f.refused || (result && f.status != 200 && f.status != 206)) {
    if (f.status != 200 && f.status != 206) engine::Log("RegetHttp: [" + url + "] HTTP " + std::to_string(f.status));
    return false;
  }
  if (!result && !f.stopped) {
    engine::Log(result.errorText);  // bytes still in the buffer are dropped
    return false;
  }
  WriteOut(file, f.buffer);
  if (f.total < 0) {  // no length given: the body counts once read to its end
    if (f.stopped) return false;
    m_Length.store(static_cast<int>(f.have));
    m_Progress.store(100);
    return true;
  }
  if (f.total <= have || f.have >= f.total) m_Progress.store(100);
  return f.have >= f.total;
}

// Takes one block of the body into the write buffer, which goes to the file
// whenever the next bytes would not fit; false once stopped. The stop flag is
// read before the block and after it: a job stopped before its reply came
// keeps one read (kReadSize bytes) of it, and every byte taken stays.
bool RegetHttp::Take(Fetch& f, std::FILE* file, const char* data, std::size_t size) {
  if (m_IsStop.load()) size = std::min(size, kReadSize);
  for (std::size_t at = 0; at < size;) {
    if (f.buffer.size() == kWriteBufferSize) WriteOut(file, f.buffer);
    const std::size_t n = std::min(kWriteBufferSize - f.buffer.size(), size - at);
    f.buffer.insert(f.buffer.end(), data + at, data + at + n);
    at += n;
  }
  f.have += static_cast<std::int64_t>(size);
  m_BytesReceived.fetch_add(static_cast<std::int64_t>(size));
  if (f.total > 0) {
    m_Progress.store(f.have >= f.total ? 100.0f : static_cast<float>(f.have * 100) / static_cast<float>(f.total));
  }
  if (m_IsStop.load()) {
    f.stopped = true;
    return false;
  }
  return true;
}

std::int64_t RegetHttp::GetFileLength(const std::string& url) {
  engine::net::HttpClient client;
  client.SetConnectTimeout(kTimeout);
  client.SetReadTimeout(kTimeout);
  return client.Head(url).contentLength;
}

}  // namespace Launcher
