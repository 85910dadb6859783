// Native messages: a named message with one text, for the active object of a
// name, as the native side sends them. Any thread may queue one; they are
// delivered on the main thread, in the order queued, in the frame's
// NativeMessages pass (after the network pass, before the per-frame step).
// A message for which no active object of that name exists, or whose object
// has no receiver of that name, is an engine error that names the message
// and the object, never the text (it may carry a login token).
#pragma once

#include <string>

#include "platform/engine/Engine.h"

namespace engine::native {

// Queues a message for the next native-message pass. Any thread.
void QueueNativeMessage(std::string object, std::string message, std::string text);

// The per-run service that delivers the queue in its pass.
class NativeMessages final : public PassService {
 public:
  explicit NativeMessages(Engine& engine);
  // What is still queued or pending is dropped with the run.
  ~NativeMessages() override;

 private:
  void RunPass() override;
};

}  // namespace engine::native
