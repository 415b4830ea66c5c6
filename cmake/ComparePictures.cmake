# Runs the picture generator into a fresh folder and fails unless it makes the committed
# pictures: byte for byte on the Qt version that drew them (drawn-with-qt.txt beside them), on
# any other with the generator's tolerance for antialiasing.
#   cmake -DGENERATOR=... -DCOMMITTED=... -DOUTPUT=... -P ComparePictures.cmake
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE result OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the picture generator failed (${result}):\n${errors}")
endif()

file(GLOB made RELATIVE ${OUTPUT} ${OUTPUT}/*.png)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/*.png)
list(SORT made)
list(SORT committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "the generator makes [${made}], the tree holds [${committed}]")
endif()

file(STRINGS ${COMMITTED}/drawn-with-qt.txt drawn_with LIMIT_COUNT 1)
file(STRINGS ${OUTPUT}/drawn-with-qt.txt here LIMIT_COUNT 1)
if(NOT drawn_with STREQUAL here)
  message(STATUS "tolerant comparison: Qt ${here} here, the committed pictures were drawn on "
                 "Qt ${drawn_with}")
  execute_process(COMMAND ${GENERATOR} --compare ${COMMITTED} ${OUTPUT} RESULT_VARIABLE alike
                  ERROR_VARIABLE differences)
  if(NOT alike EQUAL 0)
    message(FATAL_ERROR "drawn again, these differ from the committed ones beyond antialiasing:\n"
                        "${differences}(the new ones are in ${OUTPUT})")
  endif()
  file(REMOVE_RECURSE ${OUTPUT})
  return()
endif()
message(STATUS "exact comparison: Qt ${here}, as the committed pictures were drawn on")

set(differing "")
foreach(picture IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${picture}
                          ${COMMITTED}/${picture}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differing ${picture})
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "drawn again, these differ from the committed ones: ${differing}\n"
                      "(the new ones are in ${OUTPUT})")
endif()
file(REMOVE_RECURSE ${OUTPUT})
