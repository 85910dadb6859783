// ScriptError: message and traceback, joined for what().
#include "platform/script/ScriptError.h"

#include <utility>

namespace engine::script {
namespace {

std::string Joined(const std::string& message, const std::string& traceback) {
  return traceback.empty() ? message : message + "\n" + traceback;
}

}  // namespace

ScriptError::ScriptError(std::string message, std::string traceback)
    : Error(Joined(message, traceback)), message_(std::move(message)), traceback_(std::move(traceback)) {}

}  // namespace engine::script
