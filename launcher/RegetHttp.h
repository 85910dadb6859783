// RegetHttp: downloads one file over HTTP on a worker thread of its own,
// into a partial file (the final path + ".download") that survives an
// interrupted download and a restart; the next job for the file continues
// from the partial file's length with a byte-range request. The launcher
// polls m_Progress and m_HasComplete, and reads m_SubPath, m_Fname, m_Length
// and m_Url once m_HasComplete is set (stored with release ordering after
// the worker's last write, read with acquire ordering). No locks are taken.
// A job must be owned by a std::shared_ptr: its worker keeps it alive.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Launcher {

class RegetHttp : public std::enable_shared_from_this<RegetHttp> {
 public:
  static const std::string EXTENNAME;  // ".download"

  RegetHttp(std::string subpath, std::string fname, int len);

  // Starts the worker over `savepath` + "/" + `fname`; returns at once.
  void Download(const std::string& url, const std::string& savepath, const std::string& fname);
  // Asks the worker to stop after its current read; returns at once.
  void Close();

  std::atomic<float> m_Progress{0};  // percent, 0 to 100; written only by the job
  std::string m_SubPath;
  std::string m_Fname;
  std::atomic<int> m_Length{0};  // the reply's total length; 0 until a reply arrived
  // Body bytes this job has received so far, also when the reply gives no
  // length (m_Progress then stays 0 until the end): the launcher's stall
  // check counts a change as progress. Written only by the job.
  std::atomic<std::int64_t> m_BytesReceived{0};
  std::string m_Url;
  int m_RequestLen = 0;          // the expected size from the server manifest
  std::atomic<bool> m_HasComplete{false};
  // Why the job failed to store the file ("" when it did not): the path and
  // the reason. Read, like the fields above, only once m_HasComplete is set.
  std::string m_Error;

 private:
  struct Fetch;
  void Work(const std::string& savepath, const std::string& fname, const std::string& url);
  bool Receive(std::FILE* file, std::int64_t have, const std::string& url);
  bool Take(Fetch& f, std::FILE* file, const char* data, std::size_t size);
  std::int64_t GetFileLength(const std::string& url);

  std::atomic<bool> m_IsStop{false};
  std::thread m_Thread;  // detached at once: the worker is never joined
};

}  // namespace Launcher
