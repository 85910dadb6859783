// BridgeScene: a test scene on Android for the bridge — the channel code of
// the case (restored afterwards), a "Launcher" object with the router and a
// recorder of the "yijie" messages, the adapter when asked, and an entry
// object whose recorder notes every result message. The native side is
// configured from the case's script before the router wakes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/Channel.h"
#include "bridge/ChannelPort.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/NativeSideScript.h"
#include "tests/testing/TestScene.h"

namespace bridge_testing {

inline constexpr const char* kIdentifier = "com.example.app";

// Notes each message it receives as "Name(text)".
class MessageRecorder : public engine::Component {
 public:
  std::vector<std::string> got;
  const engine::ReceiverTable& Receivers() const override;

  // The messages it receives; Note<i> receives the i-th.
  static const std::vector<std::string>& Names();
  template <std::size_t I>
  void Note(const std::string& text) {
    got.push_back(Names()[I] + "(" + text + ")");
  }
};

struct BridgeOptions {
  std::string channel = "quick";
  bool adapter = true;      // Channel::Init before the router wakes
  bool entryObject = true;  // the hand-over has happened
  engine::Platform platform = engine::Platform::Android;
  testing_support::NativeSideScript native;
};

class BridgeScene {
 public:
  explicit BridgeScene(BridgeOptions options = {});
  ~BridgeScene();

  testing_support::TestScene& Scene() { return *scene_; }
  ChannelPort& Port() { return *port_; }
  MessageRecorder& Yijie() { return *yijie_; }
  // The entry object's messages (empty without an entry object).
  std::vector<std::string> EntryGot() const;
  // The native calls, as the player prints them.
  static std::vector<std::string> CallLines();
  // The log lines that begin with `prefix`, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
  // Forgets the calls and the log so far.
  void Forget();

 private:
  std::string savedChannel_;
  std::unique_ptr<testing_support::TestScene> scene_;
  ChannelPort* port_ = nullptr;
  MessageRecorder* yijie_ = nullptr;
  MessageRecorder* entry_ = nullptr;
};

}  // namespace bridge_testing
