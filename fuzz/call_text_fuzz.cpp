// Fuzzes the Lua host's reading of the script call text {'fun':...,'arg':...}
// on arbitrary bytes: the JSON reader, then "fun" and "arg" as the host takes
// them. Only engine::FormatError and engine::NotFoundError may escape. A call
// that reads writes back (as a JSON object of two strings) to a text that
// reads as the same call.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "launcher/ScriptTexts.h"
#include "platform/engine/Errors.h"
#include "platform/json/Json.h"

namespace {

void Check(bool ok, const char* what) { fuzzing::Check(ok, "fuzz_call_text", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Launcher::ScriptCall call;
  try {
    call = Launcher::ReadScriptCall(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const engine::FormatError&) {
    return 0;  // not JSON, or not an object
  } catch (const engine::NotFoundError&) {
    return 0;  // "fun" or "arg" missing
  }
  const engine::json::NodePtr written = engine::json::MakeObject();
  written->Set("fun", engine::json::MakeString(call.fun));
  written->Set("arg", engine::json::MakeString(call.arg));
  const Launcher::ScriptCall again = Launcher::ReadScriptCall(engine::json::Write(written));
  Check(again.fun == call.fun, "\"fun\" changed through the writer");
  Check(again.arg == call.arg, "\"arg\" changed through the writer");
  return 0;
}
