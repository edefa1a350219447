# Runs PROGRAM ARGS (a list) in WORK with the environment changes ENV (a list for `cmake -E env`,
# such as --unset=DISPLAY or NAME=VALUE) and checks its exit code (EXPECT_CODE) and that its
# output (stdout and stderr) matches EXPECT_OUTPUT and not REJECT_OUTPUT, and with EXPECT_LINES
# that it is that many lines. For runs that open a
# window, or fail to: run_expect.cmake always runs headless.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${PROGRAM} --data-dir ${WORK}/data ${ARGS}
  WORKING_DIRECTORY ${WORK} TIMEOUT 60
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT code EQUAL EXPECT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}\n${all}")
endif()
string(REPLACE "\n" " " flat "${all}")
if(DEFINED EXPECT_OUTPUT AND NOT flat MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${all}")
endif()
if(REJECT_OUTPUT AND flat MATCHES "${REJECT_OUTPUT}")
  message(FATAL_ERROR "output matches '${REJECT_OUTPUT}':\n${all}")
endif()
if(DEFINED EXPECT_LINES)
  string(REGEX MATCHALL "\n" ends "${all}")
  list(LENGTH ends lines)
  if(NOT lines EQUAL EXPECT_LINES)
    message(FATAL_ERROR "${lines} lines of output, expected ${EXPECT_LINES}:\n${all}")
  endif()
endif()
