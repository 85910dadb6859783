// The engine log. Messages go to the terminal mirror under a mutex, so worker
// threads may log; callbacks run only for main-thread messages, on that thread.
#include "platform/engine/Log.h"

#include "platform/engine/Errors.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mirrorMutex;
  std::atomic<bool> mirror{true};
  // The main thread's id; a default id until it is known. Atomic: a worker
  // thread can log while an engine made anew (in tests) sets it.
  std::atomic<std::thread::id> mainThread{};
  std::vector<std::pair<int, LogCallback>> callbacks;
  int nextId = 1;
  int depth = 0;  // a callback that logs does not re-enter the callbacks
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view ToString(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void SetMainThread() { State().mainThread.store(std::this_thread::get_id()); }

bool IsMainThread() {
  std::atomic<std::thread::id>& main = State().mainThread;
  std::thread::id known = main.load();
  // Before an engine says which thread is the main one, the first to ask is.
  if (known == std::thread::id() && main.compare_exchange_strong(known, std::this_thread::get_id())) return true;
  return known == std::this_thread::get_id();
}

void SetLogMirror(bool on) { State().mirror = on; }

void LogMessage(LogType type, std::string_view message) { LogMessage(type, message, {}); }

void LogMessage(LogType type, std::string_view message, std::string_view stackTrace) {
  LogState& s = State();
  if (s.mirror) {
    std::lock_guard lock(s.mirrorMutex);
    if (type == LogType::Log) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    } else {
      std::string_view level = ToString(type);
      std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(level.size()), level.data(),
                   static_cast<int>(message.size()), message.data());
    }
  }
  if (!IsMainThread() || s.depth > 0) return;
  ++s.depth;
  const std::string text(message);
  const std::string trace(stackTrace);
  const auto callbacks = s.callbacks;  // a callback may add or remove callbacks
  for (const auto& entry : callbacks) {
    try {
      entry.second(text, trace, type);
    } catch (...) {
      // A failing log callback must not take the caller down with it.
    }
  }
  --s.depth;
}

void Log(std::string_view message) { LogMessage(LogType::Log, message); }
void LogWarning(std::string_view message) { LogMessage(LogType::Warning, message); }
void LogError(std::string_view message) { LogMessage(LogType::Error, message); }
void LogAssert(std::string_view message) { LogMessage(LogType::Assert, message); }

void LogException(const std::exception& error, std::string_view where) {
  std::string text = error.what();
  if (!where.empty()) text += std::string(" (in ") + std::string(where) + ")";
  const auto* engineError = dynamic_cast<const Error*>(&error);
  const std::string trace = engineError ? engineError->StackTrace() : std::string();
  LogMessage(LogType::Exception, text, trace.empty() ? std::string_view(error.what()) : std::string_view(trace));
}

int AddLogCallback(LogCallback callback) {
  LogState& s = State();
  const int id = s.nextId++;
  s.callbacks.emplace_back(id, std::move(callback));
  return id;
}

void RemoveLogCallback(int id) {
  auto& callbacks = State().callbacks;
  std::erase_if(callbacks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
