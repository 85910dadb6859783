# Shared build settings: warnings, sanitizers and the one-library-per-folder helper.

set(STARTSHELL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wformat=2
    -Wno-restrict)  # GCC 12 reports false -Wrestrict inside std::string at -O3
if(STARTSHELL_WERROR)
  list(APPEND STARTSHELL_WARNINGS -Werror)
endif()

if(STARTSHELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the tests of the worker threads (the resumable
# downloader); it cannot share a build with the address sanitizer.
option(STARTSHELL_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(STARTSHELL_SANITIZE_THREAD)
  if(STARTSHELL_SANITIZE)
    message(FATAL_ERROR "STARTSHELL_SANITIZE_THREAD cannot be combined with STARTSHELL_SANITIZE "
                        "(ThreadSanitizer and AddressSanitizer exclude each other): configure a separate build folder")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# startshell_library(<target> [DEPS <targets...>])
# Builds every .cpp of the current folder into one static library whose
# include root is the project root ("platform/engine/SceneObject.h").
function(startshell_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${STARTSHELL_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# startshell_test(<target> <folder> [DEPS <targets...>])
# One GoogleTest binary from every .cpp below <folder>, registered with CTest.
function(startshell_test target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${STARTSHELL_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Exports the program's symbols: a game module loaded by a test takes the engine's from it.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "STARTSHELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# STARTSHELL_SCRIPT_KEY: the DES key and IV of the Lua script modules (the
# Lua host's KEY_64 / IV_64), 8 printable ASCII characters. It must equal the key
# the scripts were enciphered with; the sample value is for the demo only.
# STARTSHELL_SCRIPT_KEY_DEFINITION is the compile definition that carries it
# as a C string literal, every byte written as an escape so that any printable
# character (quote, backslash, semicolon) survives.
set(STARTSHELL_SCRIPT_KEY "St4rtSh1" CACHE STRING "DES key and IV of the Lua script modules (8 printable ASCII characters)")
string(LENGTH "${STARTSHELL_SCRIPT_KEY}" _startshell_key_length)
if(NOT _startshell_key_length EQUAL 8 OR NOT "${STARTSHELL_SCRIPT_KEY}" MATCHES "^[ -~]+$")
  message(FATAL_ERROR "STARTSHELL_SCRIPT_KEY must be exactly 8 printable ASCII characters; "
                      "got \"${STARTSHELL_SCRIPT_KEY}\" (${_startshell_key_length} bytes)")
endif()
string(HEX "${STARTSHELL_SCRIPT_KEY}" _startshell_key_hex)
string(REGEX REPLACE "(..)" "\\\\x\\1" _startshell_key_escaped "${_startshell_key_hex}")
set(STARTSHELL_SCRIPT_KEY_DEFINITION "STARTSHELL_SCRIPT_KEY=\"${_startshell_key_escaped}\"")
