// The scripted native side's settings as JSON and back.
#include "platform/native/NativeScript.h"

#include "platform/engine/Errors.h"

namespace engine::native {
namespace {

std::string TextMember(const json::Node& node, const char* key, const std::string& fallback = {}) {
  json::NodePtr value = node.Find(key);
  return value ? json::TextOf(value) : fallback;
}

int FrameMember(const json::Node& node, const char* key, int fallback) {
  json::NodePtr value = node.Find(key);
  if (!value) return fallback;
  const int frames = value->AsInt();
  if (frames < 0) throw FormatError(std::string("\"") + key + "\" must not be negative, got " + std::to_string(frames));
  return frames;
}

NativeAnswer ReadAnswer(const json::Node& node) {
  NativeAnswer answer;
  answer.afterFrames = FrameMember(node, "after", 0);
  if (json::NodePtr callback = node.Find("callback")) {
    answer.callback = true;
    answer.message = callback->AsString();
    json::NodePtr record = node.Find("record");
    answer.text = record ? json::Write(record) : "{}";
    return answer;
  }
  answer.object = node.Get("object")->AsString();
  answer.message = node.Get("message")->AsString();
  answer.text = TextMember(node, "text");
  return answer;
}

std::vector<std::string> Texts(const json::Node& node, const char* key) {
  std::vector<std::string> texts;
  if (json::NodePtr list = node.Find(key)) {
    for (const json::NodePtr& item : list->Items()) texts.push_back(item->AsString());
  }
  return texts;
}

json::NodePtr TextArray(const std::vector<std::string>& texts) {
  json::NodePtr array = json::MakeArray();
  for (const std::string& text : texts) array->Append(json::MakeString(text));
  return array;
}

json::NodePtr WriteAnswer(const NativeAnswer& answer) {
  json::NodePtr node = json::MakeObject();
  node->Set("after", json::MakeInt(answer.afterFrames));
  if (answer.callback) {
    node->Set("callback", json::MakeString(answer.message));
    node->Set("record", json::Parse(answer.text.empty() ? "{}" : answer.text));
  } else {
    node->Set("object", json::MakeString(answer.object));
    node->Set("message", json::MakeString(answer.message));
    node->Set("text", json::MakeString(answer.text));
  }
  return node;
}

void ReadSdk(const json::Node& sdk, NativeScript& script) {
  if (auto v = sdk.Find("channelType")) script.channelType = v->AsInt();
  if (auto v = sdk.Find("parentChannelType")) script.parentChannelType = json::TextOf(v);
  if (auto v = sdk.Find("deviceId")) script.deviceId = json::TextOf(v);
  if (auto v = sdk.Find("useSdkExitWindow")) script.useSdkExitWindow = v->AsBool();
}

}  // namespace

NativeScript ReadNativeScript(const json::Node& node) {
  NativeScript script;
  if (!node.IsObject()) throw FormatError("\"native\": object expected");
  script.playerPackage = TextMember(node, "playerPackage", script.playerPackage);
  script.playerActivityClass = TextMember(node, "playerActivityClass", script.playerActivityClass);
  script.activityClasses = Texts(node, "activityClasses");
  script.installedPackages = Texts(node, "installedPackages");
  if (json::NodePtr sdk = node.Find("sdk")) ReadSdk(*sdk, script);
  if (json::NodePtr answers = node.Find("answers")) {
    for (const auto& [key, list] : answers->Members()) {
      const std::string operation(key);
      try {
        for (const json::NodePtr& item : list->Items()) script.answers[operation].push_back(ReadAnswer(*item));
      } catch (const Error& e) {
        throw FormatError("\"native\" answer to \"" + operation + "\": " + e.what());
      }
    }
  }
  if (json::NodePtr timed = node.Find("timed")) {
    for (const json::NodePtr& item : timed->Items()) {
      script.timed.push_back({FrameMember(*item, "frame", 1), item->Get("object")->AsString(),
                              item->Get("message")->AsString(), TextMember(*item, "text")});
    }
  }
  return script;
}

json::NodePtr WriteNativeScript(const NativeScript& script) {
  json::NodePtr node = json::MakeObject();
  node->Set("playerPackage", json::MakeString(script.playerPackage));
  node->Set("playerActivityClass", json::MakeString(script.playerActivityClass));
  node->Set("activityClasses", TextArray(script.activityClasses));
  node->Set("installedPackages", TextArray(script.installedPackages));
  json::NodePtr sdk = json::MakeObject();
  sdk->Set("channelType", json::MakeInt(script.channelType));
  sdk->Set("parentChannelType", json::MakeString(script.parentChannelType));
  sdk->Set("deviceId", json::MakeString(script.deviceId));
  sdk->Set("useSdkExitWindow", json::MakeBool(script.useSdkExitWindow));
  node->Set("sdk", sdk);
  json::NodePtr answers = json::MakeObject();
  for (const auto& [operation, list] : script.answers) {
    json::NodePtr array = json::MakeArray();
    for (const NativeAnswer& answer : list) array->Append(WriteAnswer(answer));
    answers->Set(operation, array);
  }
  node->Set("answers", answers);
  json::NodePtr timed = json::MakeArray();
  for (const TimedMessage& m : script.timed) {
    json::NodePtr item = json::MakeObject();
    item->Set("frame", json::MakeInt(m.frame));
    item->Set("object", json::MakeString(m.object));
    item->Set("message", json::MakeString(m.message));
    item->Set("text", json::MakeString(m.text));
    timed->Append(item);
  }
  node->Set("timed", timed);
  return node;
}

}  // namespace engine::native
