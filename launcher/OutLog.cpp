// The diagnostic log file and its header.
#include "launcher/OutLog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "launcher/FileMgr.h"
#include "platform/engine/Application.h"
#include "platform/engine/WallClock.h"

std::vector<std::string> OutLog::mWriteTxt;
std::vector<std::string> OutLog::mLines;

namespace {

// The header's ten device values, in order.
std::vector<std::pair<std::string, std::string>> DeviceValues() {
  const engine::AppSettings& s = engine::Application::Settings();
  return {{"version", s.version},
          {"platform", std::string(engine::ToString(s.platform))},
          {"deviceUniqueIdentifier", s.deviceUniqueIdentifier},
          {"deviceName", s.deviceName},
          {"deviceModel", s.deviceModel},
          {"operatingSystem", s.operatingSystem},
          {"processorType", s.processorType},
          {"systemMemorySize", std::to_string(s.systemMemorySize)},
          {"graphicsDeviceName", s.graphicsDeviceName},
          {"graphicsMemorySize", std::to_string(s.graphicsMemorySize)}};
}

}  // namespace

OutLog::~OutLog() { StopListening(); }

void OutLog::StopListening() {
  if (callback_) engine::RemoveLogCallback(callback_);
  callback_ = 0;
}

void OutLog::FirstFrame() {
  outpath = Launcher::FileMgr::GetLocalSavePath() + "/kq_demo.log";
  std::error_code error;
  std::filesystem::remove(outpath, error);  // a link there is removed, not followed
  StopListening();
  mWriteTxt.clear();  // the file holds what is logged from here on
  callback_ = engine::AddLogCallback([this](const std::string& message, const std::string& trace,
                                            engine::LogType type) { HandleLog(message, trace, type); });
  const auto header = [this](const std::string& line) { HandleLog(line, "", engine::LogType::Log); };
  header(" " + std::string(66, '='));
  for (const auto& [name, value] : DeviceValues()) header(" ------------ " + name + " :" + value);
  header(" " + std::string(66, '='));
  header(" " + engine::FullDateTimeText(engine::LocalNow()));
  header(" " + std::string(66, '-'));
}

void OutLog::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
  const std::string line =
      engine::LongTimeText(engine::LocalNow()) + " [" + std::string(engine::ToString(type)) + "] : " + logString;
  if (type != engine::LogType::Error && type != engine::LogType::Exception) return Log({line});
  Log({" -----------[ LogError ]------------[ "});
  Log({line});
  if (!stackTrace.empty()) Log({"StackTrace: " + stackTrace});
  Log({" ]======================= \n"});
}

void OutLog::Log(const std::vector<std::string>& objs) {
  std::string entry;
  for (std::size_t i = 0; i < objs.size(); ++i) entry += (i ? "\n " : "") + objs[i];
  mWriteTxt.push_back(std::move(entry));
}

void OutLog::Frame() {
  if (mWriteTxt.empty()) return;
  const std::vector<std::string> pending = mWriteTxt;
  // One opening a frame; each entry reaches the file before it leaves the queue.
  std::ofstream out(outpath, std::ios::binary | std::ios::app);  // never makes the store folder
  for (const std::string& entry : pending) {
    out << entry << '\n';
    out.flush();
    if (!out) {
      mWriteTxt.clear();  // the rest of the queue is dropped; the next frame tries again
      return;
    }
    if (auto it = std::find(mWriteTxt.begin(), mWriteTxt.end(), entry); it != mWriteTxt.end()) mWriteTxt.erase(it);
  }
}

void OutLog::Destroyed() { StopListening(); }
