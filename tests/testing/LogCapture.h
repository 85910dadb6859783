// LogCapture: records the engine log (main-thread messages) while it lives,
// so tests can assert on lines and levels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace testing_support {

struct LogEntry {
  engine::LogType type;
  std::string message;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // Number of entries whose message contains `text` (of `type`, when given).
  int Count(std::string_view text) const;
  int Count(std::string_view text, engine::LogType type) const;
  int CountOfType(engine::LogType type) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear() { entries_.clear(); }
  // Every message, one per line, for failure output.
  std::string Dump() const;

 private:
  int id_;
  std::vector<LogEntry> entries_;
};

}  // namespace testing_support
