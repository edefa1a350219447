# btw_add_layer(NAME <target> [DEPS <targets...>])
# One static library per layer, made of every .cpp directly in the calling folder.
# Includes are written from the repository root: #include "platform/runtime.h".
function(btw_add_layer)
  cmake_parse_arguments(L "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
endfunction()

# Test code is built lighter than the code it tests, which keeps its preset's flags: the tests'
# own files at -O1 where the build optimises, with line tables only (-g1: a failing assertion or a
# sanitizer report still names file and line), and with the headers nearly every test includes
# (GoogleTest, JSON, SDL, the standard library) precompiled once per preset. The libraries under
# test are the very ones the program links: one build of them serves both.
set(BTW_TEST_COMPILE_OPTIONS -g1 $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
# ccache compiles no precompiled header without extra settings, so a build through a compiler
# launcher keeps its cache hits instead.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(btw_pch_default OFF)
else()
  set(btw_pch_default ON)
endif()
option(BTW_TEST_PCH "Precompile the headers the tests share" ${btw_pch_default})

# btw_test_code(<target>): the test-code options above for a test executable or helper library.
function(btw_test_code target)
  target_compile_options(${target} PRIVATE ${BTW_TEST_COMPILE_OPTIONS})
  target_link_libraries(${target} PRIVATE btw_test_headers)
  if(BTW_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM btw_test_headers)
  endif()
endfunction()

# btw_add_test(NAME <target> DEPS <targets...> [SHARDS <n>])
# One GoogleTest executable made of every .cpp in the calling folder, registered as one CTest test
# run from the build folder, headless. With SHARDS, it is registered as n CTest tests instead
# (<target>_shard<k>of<n>), each running every n-th test case (GoogleTest's own sharding), so that
# CTest can run the parts of a long executable side by side.
function(btw_add_test)
  cmake_parse_arguments(T "" "NAME;SHARDS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${T_NAME} ${sources})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  btw_test_code(${T_NAME})
  set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;BTW_RESOURCE_DIR=${BTW_RESOURCE_ROOT}")
  if(NOT T_SHARDS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${T_NAME}_shard${number}of${T_SHARDS})
    add_test(NAME ${name} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
