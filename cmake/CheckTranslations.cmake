# Fails when a shipped language leaves a text of the program untranslated: each .ts is brought
# up to date with the sources in a scratch copy (the tree's own file stays as it is), and
# lrelease must then find every entry finished.
#   cmake -DLUPDATE=... -DLRELEASE=... -DSOURCES=<folder> -DTS_FILES=<a;b> -DWORK=<folder> -P ...
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failed "")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name ${ts} NAME)
  configure_file(${ts} ${WORK}/${name} COPYONLY)
  execute_process(COMMAND ${LUPDATE} -silent -no-obsolete -locations none ${SOURCES}
                          -ts ${WORK}/${name}
                  RESULT_VARIABLE lupdate_result)
  if(NOT lupdate_result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}")
  endif()
  execute_process(COMMAND ${LRELEASE} ${WORK}/${name} -qm ${WORK}/${name}.qm
                  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE lrelease_result)
  message(STATUS "${name}: ${report}")
  if(NOT lrelease_result EQUAL 0 OR NOT report MATCHES " 0 unfinished" OR report MATCHES "untranslated")
    list(APPEND failed ${name})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "untranslated or unfinished texts in: ${failed} (run the update_translations target and translate them)")
endif()
