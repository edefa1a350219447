# Makes the tutorial's pictures from headless screenshots of the game screen. Run with cmake -P
# by the `tutorial-art` target of every preset (tools/tutorialart/CMakeLists.txt), after its game
# and the shared resources are built:
#   GAME           the preset's game executable
#   CROP           the tutorial-crop tool
#   SCRIPT         the driver script that plays and takes the screenshots
#   RESOURCE_ROOT  the preset's resource directory (holds assets/)
#   WORK           a folder of this preset for the runs; WORK/.stamp is written at the end
#   SHARED_DIR     the shared resource folder; the pictures go to its skin image folder
# Each density is one run of the game with the same seed, a fresh data folder and no ads, so the
# pictures are the same on every build. Pictures whose bytes did not change keep their files.
foreach(required GAME CROP SCRIPT RESOURCE_ROOT WORK SHARED_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} must be given")
  endif()
endforeach()

# The window sizes of the two densities: one and two pixels a content unit, so that the 1x and the
# @2x images are drawn. The screen is 720 units wide (as on a 3:4 screen, the widest the
# backgrounds cover) since the frame of the board is wider than the narrowest screen.
set(densities "1:720x960" "2:1440x1920")
set(seed 11)
# name | label in the script | object | size in content units | margin | corner radius
set(pictures
  "tutorial_classic_step1|letters|board|500x486|8|24"
  "tutorial_classic_step2|nextLetters|board|500x486|8|24"
  "tutorial_classic_step3|timer|timerBarBackground|450x46|8|12"
  "tutorial_classic_step4|skip|skip|120x116|3|16"
  "tutorial_classic_step5|speedBonus|floatingText|397x40|2|12")

file(REMOVE_RECURSE ${WORK})
set(out ${WORK}/pictures)
file(MAKE_DIRECTORY ${out})
foreach(entry ${densities})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 scale)
  list(GET entry 1 window)
  set(run ${WORK}/${scale}x)
  file(MAKE_DIRECTORY ${run}/data)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
            ${GAME} --headless --no-ads --seed ${seed} --window ${window}
            --resource-dir ${RESOURCE_ROOT} --data-dir ${run}/data --script ${SCRIPT}
    WORKING_DIRECTORY ${run}
    OUTPUT_FILE ${run}/driver.txt
    ERROR_VARIABLE errors
    RESULT_VARIABLE played
    TIMEOUT 120)
  if(NOT played EQUAL 0)
    message(FATAL_ERROR "the screenshot run at ${window} failed (${played}):\n${errors}")
  endif()
  set(suffix "")
  if(NOT scale EQUAL 1)
    set(suffix "@${scale}x")
  endif()
  foreach(picture ${pictures})
    string(REPLACE "|" ";" picture ${picture})
    list(GET picture 0 name)
    list(GET picture 1 label)
    list(GET picture 2 object)
    list(GET picture 3 size)
    list(GET picture 4 margin)
    list(GET picture 5 corner)
    execute_process(
      COMMAND ${CROP} --driver-output ${run}/driver.txt --label ${label}
              --screenshot ${run}/${label}.png --object ${object} --size ${size}
              --margin ${margin} --corner ${corner} --out ${out}/${name}${suffix}.png
      RESULT_VARIABLE cut)
    if(NOT cut EQUAL 0)
      message(FATAL_ERROR "cutting ${name}${suffix}.png failed")
    endif()
  endforeach()
endforeach()

# Another preset may be building the shared resources right now: take turns with it.
file(LOCK ${SHARED_DIR}/.lock TIMEOUT 3600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "cannot lock ${SHARED_DIR}/.lock: ${locked}")
endif()
set(skin ${SHARED_DIR}/assets/skins/designer/images)
file(MAKE_DIRECTORY ${skin})
file(GLOB made ${out}/*.png)
foreach(png ${made})
  get_filename_component(file ${png} NAME)
  file(COPY_FILE ${png} ${skin}/${file} ONLY_IF_DIFFERENT)
endforeach()
file(LOCK ${SHARED_DIR}/.lock RELEASE)
file(WRITE ${WORK}/.stamp "complete\n")
