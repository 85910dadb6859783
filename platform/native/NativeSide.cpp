// The scripted native side: the call record and the scheduled answers.
#include "platform/native/NativeSide.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/native/NativeMessages.h"

namespace engine::native {
namespace {

struct Pending {
  int dueFrame = 0;
  NativeAnswer answer;
};

struct State {
  NativeScript script;
  std::vector<NativeCall> calls;
  CallObserver observer;
  std::string listener;
  std::vector<Pending> pending;  // in call order
  int frame = 0;
};

State& S() {
  static State state;
  return state;
}

void Send(const NativeAnswer& answer) {
  if (!answer.callback) return QueueNativeMessage(answer.object, answer.message, answer.text);
  if (S().listener.empty()) {
    LogError("NATIVE: SDK callback \"" + answer.message + "\" has no listener (the SDK's listener was never set)");
    return;
  }
  QueueNativeMessage(S().listener, answer.message, answer.text);
}

}  // namespace

std::string NativeCall::Describe() const {
  std::string line = kind + " " + target + "." + name + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ", ";
    json::AppendQuoted(line, args[i]);
  }
  return line + ")";
}

void NativeSide::Configure(NativeScript script) {
  S().script = std::move(script);
  S().calls.clear();
  S().pending.clear();
}

const NativeScript& NativeSide::Script() { return S().script; }

void NativeSide::Record(NativeCall call, const std::string& operation) {
  if (Engine* engine = Engine::CurrentOrNull()) engine->Service<NativeMessages>();
  S().calls.push_back(call);
  if (S().observer) S().observer(call);
  auto it = S().script.answers.find(operation);
  if (it == S().script.answers.end()) return;
  for (const NativeAnswer& answer : it->second) S().pending.push_back({S().frame + answer.afterFrames + 1, answer});
}

std::vector<NativeCall> NativeSide::Calls() { return S().calls; }

void NativeSide::SetCallObserver(CallObserver observer) { S().observer = std::move(observer); }

void NativeSide::SetListenerObject(std::string name) { S().listener = std::move(name); }

const std::string& NativeSide::ListenerObject() { return S().listener; }

void NativeSide::BeginRun() {
  S().frame = 0;
  S().pending.clear();
}

void NativeSide::AdvanceFrame() {
  const int frame = ++S().frame;
  // The frame's timed messages first, then the answers that fell due, in call order.
  for (const TimedMessage& m : S().script.timed) {
    if (m.frame == frame) QueueNativeMessage(m.object, m.message, m.text);
  }
  std::vector<Pending> due;
  std::erase_if(S().pending, [&](Pending& p) {
    if (p.dueFrame > frame) return false;
    due.push_back(std::move(p));
    return true;
  });
  for (const Pending& p : due) Send(p.answer);
}

void NativeSide::EndRun() {
  S().pending.clear();
  S().listener.clear();
}

int NativeSide::Frame() { return S().frame; }

}  // namespace engine::native
