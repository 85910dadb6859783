// RegetHttp: one resumable download job, run on a worker thread of its own.
// The launcher polls m_Progress and m_HasComplete, and reads m_SubPath,
// m_Fname, m_Length and m_Url once m_HasComplete is set (release/acquire).
#pragma once

#include <atomic>
#include <string>

namespace Launcher {

class RegetHttp {
 public:
  static const std::string EXTENNAME;  // ".download"

  RegetHttp(std::string subpath, std::string fname, int len);

  // Asks the worker to stop; returns at once.
  void Close();

  std::atomic<float> m_Progress{0};  // percent, 0 to 100
  std::string m_SubPath;
  std::string m_Fname;
  std::atomic<int> m_Length{0};
  std::string m_Url;
  int m_RequestLen = 0;
  std::atomic<bool> m_HasComplete{false};

 private:
  std::atomic<bool> m_IsStop{false};
};

}  // namespace Launcher
