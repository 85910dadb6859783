// The resumable download job. The worker writes the body through a 1 MiB
// buffer, flushing once per megabyte; a stop keeps every byte read so far
// in the partial file. Failures are logged at the plain level, never thrown.
// Redirects are followed (http and https only), as the client does.
#include "launcher/RegetHttp.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>

#include "launcher/FileMgr.h"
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

// Opens the partial file for writing without truncating it; creates it empty.
std::FILE* OpenPartial(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) file = std::fopen(path.c_str(), "w+b");
  if (!file) throw std::runtime_error("RegetHttp: cannot open " + path);
  return file;
}

void WriteOut(std::FILE* file, std::vector<char>& buffer) {
  if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
    throw std::runtime_error("RegetHttp: cannot write the partial file");
  }
  std::fflush(file);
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
  m_Thread = std::thread([self, url, savepath, fname] { self->Work(savepath, fname, url); });
  m_Thread.detach();
}

void RegetHttp::Close() { m_IsStop.store(true); }

void RegetHttp::Work(const std::string& savepath, const std::string& fname, const std::string& url) {
  m_HasComplete.store(false);
  std::FILE* file = nullptr;
  try {
    const std::string finalPath = FileMgr::PathInStore(savepath, "/", fname);
    // The name's folders, one-letter ones included, so that every listed file can be stored.
    std::filesystem::create_directories(std::filesystem::path(finalPath).parent_path());
    const std::string partial = finalPath + EXTENNAME;
    file = OpenPartial(partial);
    const std::int64_t have = FileLength(file);
    bool complete = true;
    if (have >= m_RequestLen) {
      m_Progress.store(100);
    } else {
      complete = Receive(file, have, url);
    }
    std::fclose(file);
    file = nullptr;
    if (complete) {
      if (std::filesystem::exists(finalPath)) throw std::runtime_error("RegetHttp: " + finalPath + " already exists");
      std::filesystem::rename(partial, finalPath);
    }
  } catch (const std::exception& e) {
    engine::Log(e.what());
    m_Error = e.what();
  }
  if (file) std::fclose(file);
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
