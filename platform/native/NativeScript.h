// NativeScript: what the scripted native side answers — per activity method
// or SDK operation a list of answers (after n frames, a native message or an
// SDK callback with its record), the SDK's query values, the installed
// packages, messages at given frames, and the run settings of the player's
// own Java side. Read from the "native" member of an app folder's
// settings.json, or built in C++ by a test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace engine::native {

// One answer to a call. A callback goes to the SDK listener's object as the
// message named by the callback, carrying the record as its JSON text.
struct NativeAnswer {
  int afterFrames = 0;   // frames between the call and the delivery
  bool callback = false;
  std::string object;    // the receiving object's name (not for a callback)
  std::string message;   // the message, or the callback's name
  std::string text;      // the message's text, or the record's JSON
};

// A message the native side sends by itself, at a frame of the run (1: the first).
struct TimedMessage {
  int frame = 1;
  std::string object;
  std::string message;
  std::string text;
};

struct NativeScript {
  std::string playerPackage = "org.startshell.player";                  // the player's Java package
  std::string playerActivityClass = "org.startshell.player.PlayerActivity";  // holds the current activity
  // Classes that offer the activity's static methods; empty: the app
  // package's own "<identifier>.MainActivity".
  std::vector<std::string> activityClasses;
  std::vector<std::string> installedPackages;
  // The SDK's query values.
  int channelType = 0;
  std::string parentChannelType = "0";
  std::string deviceId = "startshell-device";
  bool useSdkExitWindow = false;
  // Answers by operation: an activity method name ("OnCmdLogin") or an SDK
  // operation prefixed "sdk." ("sdk.Login"). Every call gets all of its answers.
  std::map<std::string, std::vector<NativeAnswer>> answers;
  std::vector<TimedMessage> timed;
};

// Reads the "native" member; throws engine::FormatError naming the member.
NativeScript ReadNativeScript(const json::Node& node);
// The script as that member's JSON.
json::NodePtr WriteNativeScript(const NativeScript& script);

}  // namespace engine::native
