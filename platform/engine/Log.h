// The engine log: five levels, a terminal mirror and log-message callbacks.
// Any thread may log; callbacks see only messages logged on the main thread
// (the thread that called SetMainThread, by default the first thread to log).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

// "Error", "Assert", "Warning", "Log" or "Exception".
std::string_view ToString(LogType type);

using LogCallback = std::function<void(const std::string& message,
                                       const std::string& stackTrace, LogType type)>;

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogAssert(std::string_view message);
// Logs a caught exception at the "Exception" level, as the engine does at its
// call boundaries; `where` names the boundary (a hook, a routine, a message).
// Callbacks get as its stack trace the error's own trace (a script error's
// traceback), else the exception's text.
void LogException(const std::exception& error, std::string_view where = {});
void LogMessage(LogType type, std::string_view message);
// The same with the message's stack trace, which only callbacks receive.
void LogMessage(LogType type, std::string_view message, std::string_view stackTrace);

// Callbacks receive main-thread messages in the order they were logged.
int AddLogCallback(LogCallback callback);
void RemoveLogCallback(int id);

// The terminal mirror (stderr): on by default; the player and tests choose.
void SetLogMirror(bool on);
// Declares the calling thread the main thread.
void SetMainThread();
bool IsMainThread();

}  // namespace engine
