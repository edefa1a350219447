# Precompiled headers are made once per preset and reused by every target of the same flags: one
# for the layers' libraries (the outside headers they nearly all include, made by `platform`, whose
# flags every layer above it shares through linking it) and one for the test code (below).
# ccache compiles no precompiled header without extra settings, so a build through a compiler
# launcher keeps its cache hits instead.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(btw_pch_default OFF)
else()
  set(btw_pch_default ON)
endif()
option(BTW_PCH "Precompile the outside headers the layers' libraries share" ${btw_pch_default})
set(BTW_LAYER_PCH_HEADERS
    <nlohmann/json.hpp> <SDL.h>
    <algorithm> <any> <chrono> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <set> <sstream> <string> <string_view> <unordered_map> <variant> <vector>)

# btw_unity(<target>): the target's files are compiled as one translation unit (CMake's unity
# build; BTW_UNITY_BATCH files per unit when set above 0), so that the headers they share are read
# and their inline code (JSON, GoogleTest, the standard library) compiled and optimised once per
# library or test executable rather than once per file. A whole library in one unit compiles in
# about three quarters of the processor time that units of eight take: a build from nothing,
# which `scripts/test.sh` makes twice, gains more than a rebuild after a one-file change loses.
# Names at file scope, in anonymous namespaces too, must therefore differ between the files of one
# library or test folder (a clash is a compile error). The few names that many files define for
# themselves are the exception: `kFile` (the file's name in its log lines) and `kScreen` (a
# screen's) are renamed per file while the unity build includes it, through the per-file unique
# identifier CMake defines there (the names stay as written in every other build).
set(BTW_UNITY_BATCH 0 CACHE STRING
    "Files per unity translation unit (0: all the files of a library or test executable)")
set(btw_unity_names kFile kScreen)
set(btw_unity_before
    "#define BTW_UNITY_PASTE_(name, id) name##_##id"
    "#define BTW_UNITY_PASTE(name, id) BTW_UNITY_PASTE_(name, id)")
set(btw_unity_after "")
foreach(name ${btw_unity_names})
  list(APPEND btw_unity_before "#define ${name} BTW_UNITY_PASTE(${name}, BTW_UNITY_ID)")
  list(APPEND btw_unity_after "#undef ${name}")
endforeach()
string(JOIN "\n" btw_unity_before ${btw_unity_before})
string(JOIN "\n" btw_unity_after ${btw_unity_after})
function(btw_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${BTW_UNITY_BATCH} UNITY_BUILD_UNIQUE_ID BTW_UNITY_ID
    UNITY_BUILD_CODE_BEFORE_INCLUDE "${btw_unity_before}"
    UNITY_BUILD_CODE_AFTER_INCLUDE "${btw_unity_after}")
  # GCC warns of a type that holds one of an anonymous namespace (a test fixture, a member) in a
  # file that is included, here by the unity build's file, since a header's could be defined
  # twice; these files are included once.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# btw_layer_code(<target>): a library of the layers above `platform` takes the precompiled headers
# that `platform` made.
function(btw_layer_code target)
  btw_unity(${target})
  if(BTW_PCH)
    target_precompile_headers(${target} REUSE_FROM platform)
  endif()
endfunction()

# btw_add_layer(NAME <target> [DEPS <targets...>])
# One static library per layer, made of every .cpp directly in the calling folder.
# Includes are written from the repository root: #include "platform/runtime.h".
function(btw_add_layer)
  cmake_parse_arguments(L "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
  if(NOT L_NAME STREQUAL "platform")
    btw_layer_code(${L_NAME})
    return()
  endif()
  btw_unity(platform)
  if(BTW_PCH)
    target_precompile_headers(platform PRIVATE ${BTW_LAYER_PCH_HEADERS})
  endif()
endfunction()

# Test code is built lighter than the code it tests, which keeps its preset's flags: the tests'
# own files at -Og where the build optimises or adds the sanitizers, with line tables only (-g1: a
# failing assertion or a sanitizer report still names file and line), and with the headers nearly
# every test includes (GoogleTest, JSON, SDL, the standard library) precompiled once per preset.
# -Og compiles nearly as fast as -O0 (about 40 % faster than -O1 under the sanitizers, whose
# checks the optimiser otherwise works through) and runs nearly as fast as -O1: the tests that
# loop in their own code (reading a whole word list back, say) stay quick. The libraries under
# test are the very ones the program links: one build of them serves both.
if(BTW_SANITIZE)
  set(BTW_TEST_COMPILE_OPTIONS -g1 -Og)
else()
  set(BTW_TEST_COMPILE_OPTIONS -g1 $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
endif()
option(BTW_TEST_PCH "Precompile the headers the tests share" ${btw_pch_default})

# The headers the tests share, precompiled once for all of them (btw_test_code below); with
# BTW_TEST_PCH off, only their include folders. The target is defined here, in the top folder, not
# under tests/: Ninja starts the steps that are ready in the order the build defines them, so the
# precompiled test headers are made beside the layers' first units and the tests' units can start
# as soon as the libraries' run out (defined after them, it compiled alone while a core stood idle).
add_library(btw_test_headers STATIC ${CMAKE_SOURCE_DIR}/tests/support/testHeaders.cpp)
# The platform layer brings the outside libraries' flags (SDL's defines among them), which every
# test must share with the precompiled headers for them to be used.
target_link_libraries(btw_test_headers PUBLIC platform GTest::gtest GTest::gmock)
target_compile_options(btw_test_headers PRIVATE ${BTW_TEST_COMPILE_OPTIONS})
if(BTW_TEST_PCH)
  target_precompile_headers(btw_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> <SDL.h>
    <algorithm> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional> <set>
    <sstream> <string> <string_view> <vector>)
endif()

# btw_test_code(<target>): the test-code options above for a test executable or helper library.
function(btw_test_code target)
  target_compile_options(${target} PRIVATE ${BTW_TEST_COMPILE_OPTIONS})
  target_link_libraries(${target} PRIVATE btw_test_headers)
  if(BTW_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM btw_test_headers)
  endif()
endfunction()

# btw_add_test(NAME <target> DEPS <targets...> [SHARDS <n>] [ALONE <suites...>])
# One GoogleTest executable made of every .cpp in the calling folder (a unity build: btw_unity
# above), registered as one CTest test run from the build folder, headless. With SHARDS, it is
# registered as n CTest tests instead (<target>_shard<k>of<n>), each running every n-th test case
# (GoogleTest's own sharding), so that CTest can run the parts of a long executable side by side.
# ALONE names test suites that run in a CTest test of their own (<target>_<suite>), started before
# every other, and in no shard: a suite that takes most of its executable's time would otherwise
# end the whole run late in whichever shard it fell to.
function(btw_add_test)
  cmake_parse_arguments(T "" "NAME;SHARDS" "DEPS;ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${T_NAME} ${sources})
  btw_unity(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  btw_test_code(${T_NAME})
  set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;BTW_RESOURCE_DIR=${BTW_RESOURCE_ROOT}")
  set(others "")
  if(T_ALONE)
    set(excluded "")
    foreach(suite ${T_ALONE})
      set(name ${T_NAME}_${suite})
      add_test(NAME ${name} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES COST 60 ENVIRONMENT
        "${environment};GTEST_FILTER=${suite}.*")
      list(APPEND excluded ${suite}.*)
    endforeach()
    list(JOIN excluded ":" excluded)
    set(others ";GTEST_FILTER=-${excluded}")
  endif()
  if(NOT T_SHARDS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${environment}${others}")
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${T_NAME}_shard${number}of${T_SHARDS})
    add_test(NAME ${name} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # COST: the long parts start first, before the short tests, which then fill the other cores
    # (CTest has no times of earlier runs in a fresh build folder to order them by).
    set_tests_properties(${name} PROPERTIES COST 30 ENVIRONMENT
      "${environment}${others};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
