// OutLog: mirrors the engine log into "kq_demo.log" in the local store,
// behind a header describing the device. The log callback only formats and
// queues; the per-frame step appends the queued entries. A new file is begun
// at each start. Only main-thread messages reach the callback, so the
// queue needs no lock. Errors and exceptions are framed and followed by
// their stack trace.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"

class OutLog : public engine::Behaviour {
 public:
  ~OutLog() override;

  std::string outpath;                         // the log file, set on the first frame
  static std::vector<std::string> mWriteTxt;  // pending entries, in arrival order
  static std::vector<std::string> mLines;     // kept for the game code; unused here

  // The engine's log callback: formats the message and queues it.
  void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);
  // Joins the texts with a line feed and a blank into one pending entry.
  static void Log(const std::vector<std::string>& objs);

 protected:
  void FirstFrame() override;
  void Frame() override;
  void Destroyed() override;

 private:
  void StopListening();
  int callback_ = 0;
};
