// ScriptError: a Lua error that reached the host. It keeps Lua's message and
// the stack traceback of the place that raised it; the traceback is empty for
// an error found while compiling a chunk or while closing the VM.
#pragma once

#include <string>

#include "platform/engine/Errors.h"

namespace engine::script {

class ScriptError : public engine::Error {
 public:
  // what() is the message, then a line break and the traceback when there is one.
  ScriptError(std::string message, std::string traceback);

  // Lua's message, "chunk:3: attempt to call a nil value (global 'f')".
  const std::string& Message() const { return message_; }
  // "stack traceback:" and one tab-indented line per level, or empty.
  const std::string& Traceback() const { return traceback_; }
  std::string StackTrace() const override { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace engine::script
