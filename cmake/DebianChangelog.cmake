# Writes CHANGELOG.md as a Debian changelog, the form dpkg and lintian read in a native
# package's changelog.gz. Run as a script:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=corvalo -DMAINTAINER="..." -P ...
# Releases are "## VERSION (YYYY-MM-DD)" headings, items "- " lines, an item's further lines
# indented by two spaces; everything else is prose for readers of the tree.
file(STRINGS ${INPUT} lines)
set(text "")
set(trailer "")

function(debian_date day out)
  # Debian wants RFC 2822 dates, weekday included; GNU date works it out.
  execute_process(COMMAND date -u -R -d ${day} OUTPUT_VARIABLE date
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "CHANGELOG.md: '${day}' is not a date")
  endif()
  set(${out} ${date} PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
    string(APPEND text "${trailer}")
    string(APPEND text "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    debian_date(${CMAKE_MATCH_2} date)
    set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "CHANGELOG.md: a release heading is '## VERSION (YYYY-MM-DD)': ${line}")
  elseif(trailer STREQUAL "")
    # The title and the prose above the first release.
  elseif(line MATCHES "^- (.*)$")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: not an item nor an item's further line: ${line}")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md names no release")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
string(APPEND text "${trailer}")
file(WRITE ${OUTPUT} "${text}")
