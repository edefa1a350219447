# Writes the package's copyright file and its gzipped changelog. Run with cmake -P by
# cmake/package.cmake:
#   HEAD       the project's notice, the start of the copyright file
#   TEXTS      licence files, separated by "|": each follows word for word under a line naming it
#   OUT        the copyright file to write
#   CHANGELOG  the changelog, written as CHANGELOG.gz beside it; GZIP the tool
foreach(required HEAD TEXTS OUT CHANGELOG GZIP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} must be given")
  endif()
endforeach()
file(READ ${HEAD} content)
string(REPLACE "|" ";" texts "${TEXTS}")
foreach(text ${texts})
  get_filename_component(name ${text} NAME)
  file(READ ${text} body)
  string(APPEND content "\n\n==== ${name} ====\n\n${body}")
endforeach()
file(WRITE ${OUT}.tmp "${content}")
file(RENAME ${OUT}.tmp ${OUT})
# -n: no name or time stamp inside, so the same changelog makes the same bytes.
execute_process(COMMAND ${GZIP} -9nc ${CHANGELOG} OUTPUT_FILE ${CHANGELOG}.gz RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "gzip of ${CHANGELOG} failed")
endif()
