#include "tests/testing/NativeSideScript.h"

#include "platform/engine/Engine.h"
#include "platform/native/NativeMessages.h"
#include "platform/native/NativeSide.h"

namespace testing_support {

NativeSideScript& NativeSideScript::Message(const std::string& operation, const std::string& object,
                                            const std::string& message, const std::string& text, int afterFrames) {
  script_.answers[operation].push_back({afterFrames, false, object, message, text});
  return *this;
}

NativeSideScript& NativeSideScript::Callback(const std::string& operation, const std::string& callback,
                                             const std::string& record, int afterFrames) {
  script_.answers[operation].push_back({afterFrames, true, {}, callback, record});
  return *this;
}

NativeSideScript& NativeSideScript::Timed(int frame, const std::string& object, const std::string& message,
                                          const std::string& text) {
  script_.timed.push_back({frame, object, message, text});
  return *this;
}

NativeSideScript& NativeSideScript::Installed(const std::string& package) {
  script_.installedPackages.push_back(package);
  return *this;
}

NativeSideScript& NativeSideScript::ActivityClass(const std::string& fullName) {
  script_.activityClasses.push_back(fullName);
  return *this;
}

NativeSideScript& NativeSideScript::ChannelType(int channelType) {
  script_.channelType = channelType;
  return *this;
}

NativeSideScript& NativeSideScript::ParentChannelType(const std::string& type) {
  script_.parentChannelType = type;
  return *this;
}

NativeSideScript& NativeSideScript::DeviceId(const std::string& id) {
  script_.deviceId = id;
  return *this;
}

NativeSideScript& NativeSideScript::UseSdkExitWindow(bool on) {
  script_.useSdkExitWindow = on;
  return *this;
}

void NativeSideScript::Apply() const {
  engine::native::NativeSide::Configure(script_);
  if (engine::Engine* engine = engine::Engine::CurrentOrNull()) engine->Service<engine::native::NativeMessages>();
}

std::string NativeSideScript::Json() const { return engine::json::Write(engine::native::WriteNativeScript(script_), true); }

}  // namespace testing_support
