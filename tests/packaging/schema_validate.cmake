# SPDX-License-Identifier: MIT
# Runs check_schema.py on the fixture documents and the bundled example configuration, which the
# strict schema accepts as well as the null document.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
skip_without_tool(PYTHON python3-jsonschema)
foreach(program DRAVIK DRAVIK_ARGS)
  if(NOT EXISTS ${${program}})
    message(FATAL_ERROR "${${program}} is missing: build the project")
  endif()
endforeach()
file(GLOB valid ${VALID_DIR}/*.json)
file(GLOB invalid ${INVALID_DIR}/*.json)
if(NOT valid OR NOT invalid)
  message(FATAL_ERROR "no fixture documents in ${VALID_DIR} or ${INVALID_DIR}")
endif()
execute_process(
  COMMAND ${PYTHON} ${SCRIPT} --schema ${SCHEMA} --strict-schema ${STRICT_SCHEMA}
          --dravik ${DRAVIK} --dravik-args ${DRAVIK_ARGS}
          --valid ${valid} --strict-valid ${EXAMPLE} ${VALID_DIR}/null.json --invalid ${invalid}
  RESULT_VARIABLE rc)
if(rc EQUAL 77)
  message("SKIPPED: the python module jsonschema is not installed: install the Debian package python3-jsonschema")
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_schema.py failed (${rc})")
endif()
