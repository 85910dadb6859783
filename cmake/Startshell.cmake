# Shared build settings: warnings, sanitizers and the one-library-per-folder helper.

set(STARTSHELL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wformat=2)
if(STARTSHELL_WERROR)
  list(APPEND STARTSHELL_WARNINGS -Werror)
endif()

if(STARTSHELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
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
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "STARTSHELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
