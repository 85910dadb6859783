// Reading and replaying the input script.
#include "player/InputScript.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"

namespace player {
namespace {

struct Control {
  bool isKey = true;
  engine::Key key = engine::Key::Escape;
  engine::PointerButton button = engine::PointerButton::Left;
};

Control ControlNamed(const std::string& name) {
  static const std::pair<const char*, engine::Key> keys[] = {
      {"Escape", engine::Key::Escape},     {"LeftArrow", engine::Key::LeftArrow}, {"RightArrow", engine::Key::RightArrow},
      {"UpArrow", engine::Key::UpArrow},   {"DownArrow", engine::Key::DownArrow}, {"Q", engine::Key::Q},
      {"Space", engine::Key::Space},       {"Return", engine::Key::Return}};
  static const std::pair<const char*, engine::PointerButton> buttons[] = {{"PointerLeft", engine::PointerButton::Left},
                                                                          {"PointerRight", engine::PointerButton::Right},
                                                                          {"PointerMiddle", engine::PointerButton::Middle}};
  for (const auto& [n, k] : keys) {
    if (name == n) return {true, k, {}};
  }
  for (const auto& [n, b] : buttons) {
    if (name == n) return {false, {}, b};
  }
  throw engine::FormatError("\"" + name + "\" is not a key or a pointer button");
}

std::vector<std::string> Controls(const engine::json::NodePtr& node) {
  std::vector<std::string> names;
  if (node->IsString()) {
    names.push_back(node->AsString());
  } else {
    for (const auto& item : node->Items()) names.push_back(item->AsString());
  }
  for (const std::string& n : names) ControlNamed(n);  // refused here, not when replayed
  return names;
}

std::pair<double, double> Pair(const engine::json::Node& node, const char* what) {
  if (!node.IsArray() || node.Size() != 2) throw engine::FormatError(std::string(what) + ": [x, y] expected");
  return {node.At(0)->AsDouble(), node.At(1)->AsDouble()};
}

InputStep ReadStep(const engine::json::Node& s) {
  InputStep step;
  const auto frame = s.Find("frame");
  const auto seconds = s.Find("seconds");
  if (!frame == !seconds) throw engine::FormatError("a step needs \"frame\" or \"seconds\", not both");
  if (frame) step.frame = frame->AsInt();
  if (seconds) step.seconds = seconds->AsDouble();
  if ((frame && step.frame < 1) || (seconds && !(step.seconds >= 0))) {
    throw engine::FormatError("a step's frame is 1 or more and its time 0 or more");
  }
  if (auto p = s.Find("pointer")) {
    const auto [x, y] = Pair(*p, "\"pointer\"");
    step.hasPointer = true;
    step.pointer = {static_cast<float>(x), static_cast<float>(y)};
  }
  if (auto v = s.Find("press")) step.press = Controls(v);
  if (auto v = s.Find("release")) step.release = Controls(v);
  if (auto v = s.Find("tap")) step.tap = Controls(v);
  if (auto v = s.Find("scroll")) {
    step.hasScroll = true;
    step.scroll = static_cast<float>(v->AsDouble());
  }
  if (auto v = s.Find("screen")) {
    const auto [w, h] = Pair(*v, "\"screen\"");
    if (!(w >= 1 && h >= 1 && w <= 1e5 && h <= 1e5)) throw engine::FormatError("\"screen\": a positive size expected");
    step.screenWidth = static_cast<int>(w);
    step.screenHeight = static_cast<int>(h);
  }
  return step;
}

void Queue(const std::vector<std::string>& names, void (*key)(engine::Key), void (*button)(engine::PointerButton)) {
  for (const std::string& name : names) {
    const Control c = ControlNamed(name);
    if (c.isKey) {
      key(c.key);
    } else {
      button(c.button);
    }
  }
}

void ApplyStep(const InputStep& step) {
  if (step.screenWidth > 0) {
    engine::Application::MutableSettings().screenWidth = step.screenWidth;
    engine::Application::MutableSettings().screenHeight = step.screenHeight;
  }
  if (step.hasPointer) engine::Input::QueuePointer(step.pointer);
  Queue(step.press, &engine::Input::QueuePress, &engine::Input::QueuePress);
  Queue(step.release, &engine::Input::QueueRelease, &engine::Input::QueueRelease);
  Queue(step.tap, &engine::Input::QueueTap, &engine::Input::QueueTap);
  if (step.hasScroll) engine::Input::QueueScroll(step.scroll);
}

}  // namespace

InputScript ReadInputScript(const engine::json::Node& node) {
  if (!node.IsArray()) throw engine::FormatError("\"input\": a list of steps expected");
  InputScript script;
  for (std::size_t i = 0; i < node.Size(); ++i) {
    try {
      if (!node.At(i)->IsObject()) throw engine::FormatError("an object expected");
      script.steps.push_back(ReadStep(*node.At(i)));
    } catch (const engine::Error& e) {
      throw engine::FormatError("\"input\"[" + std::to_string(i) + "]: " + e.what());
    }
  }
  return script;
}

void InputReplay::Apply(int frame, double seconds) {
  for (std::size_t i = 0; i < script_.steps.size(); ++i) {
    const InputStep& step = script_.steps[i];
    if (done_[i]) continue;
    const bool due = step.frame > 0 ? step.frame <= frame : step.seconds <= seconds;
    if (!due) continue;
    done_[i] = true;
    ApplyStep(step);
  }
}

}  // namespace player
