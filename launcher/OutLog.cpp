// The diagnostic log file and its header.
#include "launcher/OutLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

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
  // The frame's entries in one write through one opening; the file is made
  // when missing, but never the store folder, and a link at its place is not followed.
  std::string text;
  for (const std::string& entry : mWriteTxt) {
    text += entry;
    text += '\n';
  }
  const int fd = ::open(outpath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool written = fd >= 0;
  for (std::string_view rest = text; written && !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  // Written or not, the entries leave the queue: after a failure the next frame tries again with new ones.
  mWriteTxt.clear();
}

void OutLog::Destroyed() { StopListening(); }
