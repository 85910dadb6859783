// Shared by the manifest tests: a temporary persistent folder configured as
// the app's, the log lines seen meanwhile, and small manifest builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "tests/testing/TempDir.h"

namespace manifest_testing {

// One entry of a manifest text; `dlsi` is written only when given.
struct Entry {
  Entry(std::string name, std::string subdir, std::string sign, int state = 0, long long size = 0,
        std::string downloadSign = "")
      : nm(std::move(name)), sd(std::move(subdir)), si(std::move(sign)), st(state), sz(size),
        dlsi(std::move(downloadSign)) {}
  std::string nm, sd, si;
  int st;
  long long sz;
  std::string dlsi;
};

inline std::string EntryJson(const Entry& e) {
  std::string text = "{'NM':'" + e.nm + "','SD':'" + e.sd + "','SI':'" + e.si +
                     "','ST':" + std::to_string(e.st) + ",'SZ':" + std::to_string(e.sz);
  if (!e.dlsi.empty()) text += ",'DLSI':'" + e.dlsi + "'";
  return text + "}";
}

inline std::string ManifestJson(const std::vector<Entry>& entries, int verNum = 1) {
  std::string files;
  for (const Entry& e : entries) files += (files.empty() ? "" : ",") + EntryJson(e);
  return "{'Size':0,'VerNum':" + std::to_string(verNum) + ",'Files':[" + files + "]}";
}

inline Launcher::FileMgr Manager(const std::string& text) {
  Launcher::FileMgr manager;
  EXPECT_TRUE(manager.InitWithString(text)) << text;
  return manager;
}

// "NM SD SI ST SZ" of every filled entry, in order.
inline std::vector<std::string> Summary(const Launcher::FileMgr& manager) {
  std::vector<std::string> lines;
  for (const auto& entry : manager.Entries()) {
    if (engine::json::IsNull(entry)) continue;
    lines.push_back(entry->Get("NM")->AsString() + " " + entry->Get("SD")->AsString() + " " +
                    entry->Get("SI")->AsString() + " " + std::to_string(entry->Get("ST")->AsInt()) +
                    " " + std::to_string(entry->Get("SZ")->AsInt64()));
  }
  return lines;
}

class FileMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppSettings settings;
    settings.persistentDataPath = dir.Path().string();
    settings.dataPath = "/data/app/base.apk";
    engine::Application::Configure(settings);
    engine::SetLogMirror(false);
    logId = engine::AddLogCallback([this](const std::string& message, const std::string&,
                                          engine::LogType type) {
      logs.push_back(std::string(engine::ToString(type)) + ": " + message);
    });
  }
  void TearDown() override {
    engine::RemoveLogCallback(logId);
    engine::SetLogMirror(true);
  }

  std::string Store() const { return Launcher::FileMgr::GetLocalSavePath(); }
  std::string Written(const Launcher::FileMgr& manager) {
    const std::string path = dir.File("written/files.ini");
    manager.FlushConfig(path);
    return testing_support::ReadFile(path);
  }

  testing_support::TempDir dir;
  std::vector<std::string> logs;
  int logId = 0;
};

}  // namespace manifest_testing
