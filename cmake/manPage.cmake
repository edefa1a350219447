# Writes the program's manual page, gzipped: the page's frame (packaging/brisk-tile-words.6.in)
# around the flags and script commands that the program prints from its --help table
# (--help=man). Run with cmake -P by the package-files target (cmake/package.cmake):
#   PROGRAM    the game's executable
#   EMULATOR   how to run it on this machine (a cross build's emulator), may be empty
#   TEMPLATE   the page's frame, with @TABLES@, @VERSION@ and @DATE@
#   VERSION    DATE   what the page's header shows
#   GZIP       the tool
#   OUT        the .6.gz file to write
# The policies of this CMake: "@NAME@" in a quoted argument is text, not a variable reference
# (with the old rule, CMP0053 unset, the placeholders below were expanded before the replace, so
# they were never found, and every run printed a policy warning).
cmake_minimum_required(VERSION 3.25)
foreach(required PROGRAM TEMPLATE VERSION DATE GZIP OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} must be given")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --help=man OUTPUT_VARIABLE tables
                RESULT_VARIABLE helped)
if(NOT helped EQUAL 0 OR NOT tables MATCHES "^\\.SH OPTIONS\n")
  message(FATAL_ERROR "${PROGRAM} --help=man failed (${helped})")
endif()
file(READ ${TEMPLATE} page)
string(REPLACE "@TABLES@\n" "${tables}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@DATE@" "${DATE}" page "${page}")
set(roff ${OUT}.roff)
file(WRITE ${roff} "${page}")
# -n: no name or time stamp inside, so the same page makes the same bytes.
execute_process(COMMAND ${GZIP} -9nc ${roff} OUTPUT_FILE ${OUT} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "gzip of the manual page failed")
endif()
