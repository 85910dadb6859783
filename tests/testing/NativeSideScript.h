// NativeSideScript: builds the scripted native side's answers for a test,
// reading like the task:
//   NativeSideScript().Callback("sdk.Login", "OnLoginSuccess", R"({"userId":"u1"})", 2)
//       .Installed("com.taptap").Apply();
// Apply configures the native side for the running engine (its calls are
// cleared); Json gives the app folder's "native" settings member.
#pragma once

#include <string>

#include "platform/native/NativeScript.h"

namespace testing_support {

class NativeSideScript {
 public:
  // `operation` answers a message to `object` after `afterFrames` frames.
  NativeSideScript& Message(const std::string& operation, const std::string& object, const std::string& message,
                            const std::string& text = {}, int afterFrames = 0);
  // `operation` answers an SDK callback with its record (JSON) after `afterFrames` frames.
  NativeSideScript& Callback(const std::string& operation, const std::string& callback,
                             const std::string& record = "{}", int afterFrames = 0);
  NativeSideScript& Timed(int frame, const std::string& object, const std::string& message, const std::string& text = {});
  NativeSideScript& Installed(const std::string& package);
  NativeSideScript& ActivityClass(const std::string& fullName);
  NativeSideScript& ChannelType(int channelType);
  NativeSideScript& ParentChannelType(const std::string& type);
  NativeSideScript& DeviceId(const std::string& id);
  NativeSideScript& UseSdkExitWindow(bool on);

  const engine::native::NativeScript& Script() const { return script_; }
  void Apply() const;
  std::string Json() const;

 private:
  engine::native::NativeScript script_;
};

}  // namespace testing_support
