# Runs the picture generator into a fresh folder and fails unless it makes exactly the
# committed pictures, byte for byte.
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
