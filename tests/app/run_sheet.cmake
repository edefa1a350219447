# Runs scripts/screens-sheet.sh (SHEET_SCRIPT) with the game PROGRAM into WORK/sheet.png and
# checks the picture: a PNG whose width holds COLUMNS tiles of TILE_WIDTH (plus their 4-pixel
# borders) and whose height holds one row of equal height per COLUMNS scenes the program lists.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PROGRAM} --headless --data-dir ${WORK}/list INPUT_FILE ${LIST_SCRIPT}
  RESULT_VARIABLE code OUTPUT_VARIABLE listed ERROR_VARIABLE err)
string(REGEX MATCHALL "scene [A-Za-z_]+" scenes "${listed}")
list(LENGTH scenes count)
if(NOT code EQUAL 0 OR count LESS 2)
  message(FATAL_ERROR "list-scenes gave ${count} scenes (exit ${code})\n${listed}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env BTW_GAME=${PROGRAM} SHEET_TILE=${TILE_WIDTH}x${TILE_HEIGHT}
          SHEET_COLUMNS=${COLUMNS} bash ${SHEET_SCRIPT} ${WORK}/sheet.png
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the sheet script failed (exit ${code})\n${out}${err}")
endif()
if(NOT out MATCHES "${count} scenes")
  message(FATAL_ERROR "the sheet does not hold the ${count} listed scenes\n${out}${err}")
endif()
file(READ ${WORK}/sheet.png header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a")
  message(FATAL_ERROR "sheet.png is no PNG")
endif()
string(SUBSTRING "${header}" 32 8 width_hex)
string(SUBSTRING "${header}" 40 8 height_hex)
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")
math(EXPR expected_width "${COLUMNS} * (${TILE_WIDTH} + 8)")
math(EXPR rows "(${count} + ${COLUMNS} - 1) / ${COLUMNS}")
math(EXPR row_height "${height} / ${rows}")
math(EXPR rest "${height} % ${rows}")
if(NOT width EQUAL expected_width OR NOT rest EQUAL 0 OR row_height LESS TILE_HEIGHT)
  message(FATAL_ERROR "sheet.png is ${width}x${height}; ${count} tiles of ${TILE_WIDTH}x${TILE_HEIGHT}, "
                      "${COLUMNS} a row, need ${expected_width} wide and ${rows} equal rows")
endif()
