// The Java bridge's stand-in classes, answered by the scripted native side.
#include "platform/native/JavaClass.h"

#include <algorithm>
#include <array>

#include "platform/engine/Application.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/native/NativeSide.h"

namespace engine::native {
namespace {

constexpr const char* kCurrentActivity = "current activity";
constexpr const char* kPackageManager = "package manager";
constexpr const char* kPackageInfo = "package information";

// The activity's static methods: those taking one text, then those taking none.
constexpr std::array<const char*, 10> kMethodsWithText = {
    "OnCmdLogin",         "OnCmdQqLogin",        "OnCmdWxLogin",           "OnCmdPay",
    "OnCmdQuit",          "OnCmdSetPlayerData",  "OnCmdShowSdkWebview",    "OnCmdOpenMicroCommunity",
    "OnCmdOpenTaptapCommunity", "OnCmdSdkStartFunc"};
constexpr std::array<const char*, 10> kMethodsWithoutText = {
    "OnTpSDKInit",           "OnCmdSdkAccountCenter", "OnCmdSdkHelper", "OnCmdSdkShowHelpPage",
    "OnCmdSdkHelperUnLogin", "OnCmdSdkPrivacyPolicy", "OnCmdSdkLicense", "OnCmdSdkDeleteAccount",
    "OnCmdLogout",           "OnCmdSwitchAccount"};

template <std::size_t N>
bool Lists(const std::array<const char*, N>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

void RequireAndroid(const std::string& what) {
  const Platform platform = Application::GetPlatform();
  if (platform == Platform::Android) return;
  throw StateError(ErrorText("JAVA", what,
                             std::string("cannot be reached: the platform is ") + std::string(ToString(platform)) +
                                 ", not Android"));
}

std::vector<std::string> ActivityClasses() {
  const NativeScript& script = NativeSide::Script();
  if (!script.activityClasses.empty()) return script.activityClasses;
  return {Application::Identifier() + ".MainActivity"};
}

bool IsActivityClass(const std::string& name) {
  const std::vector<std::string> classes = ActivityClasses();
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

std::string ArgText(const JavaArg& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) return *text;
  return std::to_string(std::get<std::int32_t>(arg));
}

[[noreturn]] void NoMethod(const std::string& owner, const std::string& method, std::size_t args) {
  throw NotFoundError(ErrorText("JAVA", owner,
                                std::string("has no method \"") + method + "\" taking " + std::to_string(args) +
                                    " argument(s)"));
}

bool Installed(const std::string& package) {
  const std::vector<std::string>& installed = NativeSide::Script().installedPackages;
  return std::find(installed.begin(), installed.end(), package) != installed.end();
}

}  // namespace

JavaClass::JavaClass(std::string fullName) : name_(std::move(fullName)) {
  RequireAndroid(name_);
  if (!IsActivityClass(name_) && name_ != NativeSide::Script().playerActivityClass) {
    throw NotFoundError("JAVA: no class [" + name_ + "]");
  }
}

void JavaClass::CallStatic(const std::string& method, const std::vector<std::string>& args) const {
  RequireAndroid(name_);
  const bool known = IsActivityClass(name_) && ((args.size() == 1 && Lists(kMethodsWithText, method)) ||
                                                (args.empty() && Lists(kMethodsWithoutText, method)));
  if (!known) NoMethod(name_, method, args.size());
  NativeSide::Record({"java static", name_, method, args}, method);
}

JavaObject JavaClass::GetStatic(const std::string& field) const {
  RequireAndroid(name_);
  if (name_ != NativeSide::Script().playerActivityClass || field != "currentActivity") {
    throw NotFoundError(ErrorText("JAVA", name_, std::string("has no static field \"") + field + "\""));
  }
  NativeSide::Record({"java field", name_, field, {}}, "field." + field);
  return JavaObject(kCurrentActivity);
}

JavaObject JavaObject::Call(const std::string& method, const std::vector<JavaArg>& args) const {
  if (IsNull()) throw StateError("JAVA: \"" + method + "\" called on null");
  RequireAndroid(kind_);
  std::vector<std::string> texts;
  for (const JavaArg& arg : args) texts.push_back(ArgText(arg));
  if (kind_ == kCurrentActivity && method == "packageManager" && args.empty()) {
    NativeSide::Record({"java call", kind_, method, texts}, "call." + method);
    return JavaObject(kPackageManager);
  }
  const bool infoCall = kind_ == kPackageManager && method == "packageInfo" && args.size() == 2 &&
                        std::holds_alternative<std::string>(args[0]) && std::holds_alternative<std::int32_t>(args[1]);
  if (!infoCall) NoMethod(kind_, method, args.size());
  NativeSide::Record({"java call", kind_, method, texts}, "call." + method);
  if (!Installed(texts[0])) throw NotFoundError("JAVA: package \"" + texts[0] + "\" is not installed");
  return JavaObject(kPackageInfo);
}

}  // namespace engine::native
