// kScriptKey: the DES key and initialisation vector of the Lua script modules
// (the Lua host's KEY_64 and IV_64, one value used twice). It is fixed when the
// app is built: the CMake cache value STARTSHELL_SCRIPT_KEY, which reaches the
// launcher and the pack tool as the compile definition of the same name.
#pragma once

#include <string_view>

#ifndef STARTSHELL_SCRIPT_KEY
#error "STARTSHELL_SCRIPT_KEY is not defined: add ${STARTSHELL_SCRIPT_KEY_DEFINITION} to this target's compile definitions"
#endif

namespace Launcher {

inline constexpr std::string_view kScriptKey = STARTSHELL_SCRIPT_KEY;
static_assert(kScriptKey.size() == 8, "STARTSHELL_SCRIPT_KEY must be 8 ASCII characters");

}  // namespace Launcher
