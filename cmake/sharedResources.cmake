# Builds the resource project (cmake/resources) in BTW_SHARED_DIR/resources, generating into
# BTW_SHARED_DIR/assets, and writes BTW_SHARED_DIR/assets/.stamp when it succeeded. Run with
# cmake -P by the `shared-resources` target of every preset. A lock makes two presets that build
# at the same time take turns; the second finds everything up to date.
#
# The nested project's own output (configure chatter, one line per file it makes, make's notes
# about its job server) is kept: on success the build shows one line per kind of resource with
# its count, and the word-list builder's line (the words it left out are listed in the report
# file it names, under build/); on failure it shows all of it.
foreach(required BTW_SOURCE_ROOT BTW_SHARED_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} must be given")
  endif()
endforeach()
file(MAKE_DIRECTORY ${BTW_SHARED_DIR})
file(LOCK ${BTW_SHARED_DIR}/.lock TIMEOUT 3600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "cannot lock ${BTW_SHARED_DIR}/.lock: ${locked}")
endif()

set(build_dir ${BTW_SHARED_DIR}/resources)
if(NOT EXISTS ${build_dir}/CMakeCache.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${BTW_SOURCE_ROOT}/cmake/resources -B ${build_dir}
            -DBTW_SOURCE_ROOT=${BTW_SOURCE_ROOT} -DBTW_ASSET_DIR=${BTW_SHARED_DIR}/assets
    RESULT_VARIABLE configured OUTPUT_VARIABLE configure_log ERROR_VARIABLE configure_log)
  if(NOT configured EQUAL 0)
    file(REMOVE ${build_dir}/CMakeCache.txt)
    message(FATAL_ERROR "${configure_log}\nconfiguring the resource project failed")
  endif()
endif()

# The outer make's job server does not reach this nested build (CMake does not mark custom
# commands as recursive), so it takes its own job count: CMAKE_BUILD_PARALLEL_LEVEL when set,
# else the processors this process may run on.
set(parallel)
execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
if(jobs)
  set(parallel --parallel ${jobs})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} ${parallel}
  RESULT_VARIABLE built OUTPUT_VARIABLE build_log ERROR_VARIABLE build_log)
if(NOT built EQUAL 0)
  file(REMOVE ${BTW_SHARED_DIR}/assets/.stamp)
  message(FATAL_ERROR "${build_log}\nbuilding the shared resources failed")
endif()

# One line per kind of resource, counted in the assets folder, when this build made any.
set(assets ${BTW_SHARED_DIR}/assets)
if(build_log MATCHES "(Drawing|Synthesising|Baking|Building the word lists|Generating) ")
  file(GLOB_RECURSE images ${assets}/images/*.png ${assets}/skins/*.png)
  file(GLOB_RECURSE sounds ${assets}/sounds/*.wav ${assets}/sounds/*.ogg)
  file(GLOB fonts ${assets}/bitmapFonts/*.json)
  file(GLOB_RECURSE licences ${assets}/licenses/*.txt ${assets}/data/*LICENSE*.txt)
  list(LENGTH images image_count)
  list(LENGTH sounds sound_count)
  list(LENGTH fonts font_count)
  list(LENGTH licences licence_count)
  message("Images: ${image_count} pictures (1x and @2x)")
  message("Sounds: ${sound_count} effects")
  message("Bitmap fonts: ${font_count} atlases")
  message("Licence notices: ${licence_count} files and LICENSES.md")
  string(REGEX MATCH "Word lists: [^\n]*" word_lists "${build_log}")
  if(word_lists)
    message("${word_lists}")
  endif()
endif()
file(WRITE ${BTW_SHARED_DIR}/assets/.stamp "complete\n")
