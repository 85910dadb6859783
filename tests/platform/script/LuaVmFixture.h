// LuaVmFixture: a fresh VM, the engine log captured and not mirrored, and
// helpers to fetch a global function and to catch the ScriptError of a call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/script/LuaVm.h"
#include "tests/testing/LogCapture.h"

namespace script_testing {

class LuaVmFixture : public ::testing::Test {
 protected:
  LuaVmFixture() { engine::SetLogMirror(false); }

  // The global function `name`; throws (failing the test) when there is none.
  engine::script::LuaFunction Fn(std::string_view name) {
    auto fn = vm.GetGlobalFunction(name);
    if (!fn) throw std::runtime_error("no global function " + std::string(name));
    return std::move(*fn);
  }

  // The ScriptError that `action` throws; a test failure when it throws none.
  static engine::script::ScriptError ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const engine::script::ScriptError& error) {
      return error;
    }
    ADD_FAILURE() << "no ScriptError was thrown";
    return engine::script::ScriptError("", "");
  }

  // Every captured message, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto& entry : logs.Entries()) messages.push_back(entry.message);
    return messages;
  }

  testing_support::LogCapture logs;
  engine::script::LuaVm vm;
};

}  // namespace script_testing
