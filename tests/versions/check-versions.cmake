# cmake -DVERSION=V -DPROGRAMS=name=path|... -DPAGES=page|... -DCHANGELOG=file -P check-versions.cmake
set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(entry ${programs})
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  execute_process(COMMAND ${path} --version OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE rc TIMEOUT 20)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${name} ${VERSION}\n")
    fail("${name} --version said '${out}' (exit ${rc}, ${err}), not '${name} ${VERSION}'")
  endif()
  execute_process(COMMAND ${path} --no-such-option OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE rc TIMEOUT 20)
  # Qt may note something about the session before; the program's own line comes last.
  if(NOT rc EQUAL 2 OR NOT out STREQUAL ""
     OR NOT err MATCHES "(^|\n)${name}: [^\n]*no-such-option[^\n]*\n$")
    fail("${name} --no-such-option: exit ${rc}, output '${out}', error '${err}'")
  endif()
endforeach()

string(REPLACE "|" ";" pages "${PAGES}")
foreach(page ${pages})
  file(STRINGS ${page} heading LIMIT_COUNT 1)
  if(NOT heading MATCHES "\"TORVIK ${VERSION}\"")
    fail("${page} is headed '${heading}', not with TORVIK ${VERSION}")
  endif()
endforeach()

file(STRINGS ${CHANGELOG} entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^torvik \\(${VERSION}\\) ")
  fail("the changelog begins '${entry}', not with version ${VERSION}")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} version check(s) failed")
endif()
