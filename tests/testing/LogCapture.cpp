#include "tests/testing/LogCapture.h"

namespace testing_support {

LogCapture::LogCapture()
    : id_(engine::AddLogCallback([this](const std::string& message, const std::string&,
                                        engine::LogType type) { entries_.push_back({type, message}); })) {}

LogCapture::~LogCapture() { engine::RemoveLogCallback(id_); }

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const LogEntry& e : entries_) n += e.message.find(text) != std::string::npos ? 1 : 0;
  return n;
}

int LogCapture::Count(std::string_view text, engine::LogType type) const {
  int n = 0;
  for (const LogEntry& e : entries_) {
    n += e.type == type && e.message.find(text) != std::string::npos ? 1 : 0;
  }
  return n;
}

int LogCapture::CountOfType(engine::LogType type) const {
  int n = 0;
  for (const LogEntry& e : entries_) n += e.type == type ? 1 : 0;
  return n;
}

std::string LogCapture::Dump() const {
  std::string out;
  for (const LogEntry& e : entries_) {
    out += "[" + std::string(engine::ToString(e.type)) + "] " + e.message + "\n";
  }
  return out;
}

}  // namespace testing_support
