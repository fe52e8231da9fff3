# SPDX-License-Identifier: MIT
# Runs check_schema.py on the fixture documents and the bundled example configuration, which the
# strict schema accepts as well as the null document.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
require_tool(PYTHON python3)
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
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_schema.py failed (${rc})")
endif()
