// The native-message queue and its pass.
#include "platform/native/NativeMessages.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/native/NativeSide.h"

namespace engine::native {
namespace {

struct QueuedMessage {
  std::string object;
  std::string message;
  std::string text;
};

std::mutex g_mutex;
std::deque<QueuedMessage> g_queue;  // guarded by g_mutex

std::deque<QueuedMessage> TakeQueue() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_queue, {});
}

void Deliver(const QueuedMessage& m) {
  SceneObject* target = SceneObject::Find(m.object);
  if (!target || target->Name() != m.object) {
    LogError(ErrorText("NATIVE", m.object, "message \"" + m.message + "\": no active object of that name"));
    return;
  }
  target->SendMessage(m.message, m.text);
}

}  // namespace

void QueueNativeMessage(std::string object, std::string message, std::string text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_queue.push_back({std::move(object), std::move(message), std::move(text)});
}

NativeMessages::NativeMessages(Engine& engine) : PassService(engine, FramePass::NativeMessages) {
  NativeSide::BeginRun();
}

NativeMessages::~NativeMessages() {
  TakeQueue();
  NativeSide::EndRun();
}

void NativeMessages::RunPass() {
  NativeSide::AdvanceFrame();
  // Messages queued while these are delivered wait for the next frame.
  for (const QueuedMessage& m : TakeQueue()) Deliver(m);
}

}  // namespace engine::native
