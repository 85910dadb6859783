// NativeSide: the scripted native side that the Java bridge and the SDK
// client stand in for. Process-wide, like the app it belongs to: a run (the
// player, a test) configures it with a NativeScript. It records every call
// the system makes into the native side, in order, tells an observer of
// each (the player prints them), and answers a call as the script says:
// each answer is queued as a native message once its frames have passed.
// An unscripted call is only recorded. Main thread, except where noted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/native/NativeScript.h"

namespace engine::native {

// One call into the native side.
struct NativeCall {
  std::string kind;               // "java static", "java field", "java call", "sdk"
  std::string target;             // the class, the object's kind, or "aggregator"
  std::string name;               // the method, field or operation
  std::vector<std::string> args;  // each argument as text (records as JSON)

  // `java static com.example.MainActivity.OnCmdLogin("quick")`: one line,
  // each argument as a JSON string.
  std::string Describe() const;
};

using CallObserver = std::function<void(const NativeCall& call)>;

class NativeSide {
 public:
  // Replaces the script and clears the record of calls and the answers not
  // yet due (the SDK's listener stays: it belongs to the running scene).
  static void Configure(NativeScript script);
  static const NativeScript& Script();

  // Records a call and schedules the answers scripted under `operation`
  // (the activity method, or "sdk." and the SDK operation).
  static void Record(NativeCall call, const std::string& operation);
  static std::vector<NativeCall> Calls();
  // Called with each recorded call; an empty one stops the calls.
  static void SetCallObserver(CallObserver observer);

  // The object that SDK callbacks are sent to (the SDK's listener).
  static void SetListenerObject(std::string name);
  static const std::string& ListenerObject();

  // The run's frames (the native-message pass): the first frame is 1.
  static void BeginRun();
  static void AdvanceFrame();
  static void EndRun();
  static int Frame();
};

}  // namespace engine::native
