# Runs PROGRAM --headless --log --data-dir WORK/data --script SCRIPT in WORK and checks its exit
# code (EXPECT_CODE), that its output (stdout and stderr) matches EXPECT_OUTPUT and not
# REJECT_OUTPUT, that it wrote EXPECT_FILE in WORK, and that it kept its files in WORK/data.
# EXTRA_ARGS (a list) are passed too.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(args ${EXTRA_ARGS})
execute_process(COMMAND ${PROGRAM} --headless --log --data-dir ${WORK}/data ${args} --script ${SCRIPT}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT code EQUAL EXPECT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}\n${all}")
endif()
string(REPLACE "\n" " " flat "${all}")
if(DEFINED EXPECT_OUTPUT AND NOT flat MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${all}")
endif()
if(DEFINED REJECT_OUTPUT AND flat MATCHES "${REJECT_OUTPUT}")
  message(FATAL_ERROR "output matches '${REJECT_OUTPUT}':\n${all}")
endif()
if(DEFINED EXPECT_FILE AND NOT EXISTS ${WORK}/${EXPECT_FILE})
  message(FATAL_ERROR "${EXPECT_FILE} was not written\n${all}")
endif()
if(NOT IS_DIRECTORY ${WORK}/data/documents)
  message(FATAL_ERROR "the player's folders were not made in ${WORK}/data\n${all}")
endif()
