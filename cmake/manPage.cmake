# Writes the program's manual page, gzipped, from its --help text. Run with cmake -P by the
# package-files target (cmake/package.cmake):
#   PROGRAM    the game's executable
#   EMULATOR   how to run it on this machine (a cross build's emulator), may be empty
#   CONVERTER  packaging/help-to-man.sh; BASH and GZIP the tools
#   VERSION    DATE   what the page's header shows
#   OUT        the .6.gz file to write
foreach(required PROGRAM CONVERTER BASH GZIP VERSION DATE OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} must be given")
  endif()
endforeach()
set(help ${OUT}.help.txt)
set(page ${OUT}.roff)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --help OUTPUT_FILE ${help}
                RESULT_VARIABLE helped)
if(NOT helped EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${helped})")
endif()
execute_process(COMMAND ${BASH} ${CONVERTER} ${help} ${VERSION} ${DATE} ${page}
                RESULT_VARIABLE converted)
if(NOT converted EQUAL 0)
  message(FATAL_ERROR "turning the --help text into a manual page failed")
endif()
# -n: no name or time stamp inside, so the same page makes the same bytes.
execute_process(COMMAND ${GZIP} -9nc ${page} OUTPUT_FILE ${OUT} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "gzip of the manual page failed")
endif()
