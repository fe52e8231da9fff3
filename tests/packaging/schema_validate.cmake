# Runs check_schema.py on the fixture documents and the bundled example configuration.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
require_tool(PYTHON python3)
if(NOT EXISTS ${DRAVIK})
  message(FATAL_ERROR "${DRAVIK} is missing: build the target dravik")
endif()
file(GLOB valid ${VALID_DIR}/*.json)
file(GLOB invalid ${INVALID_DIR}/*.json)
if(NOT valid OR NOT invalid)
  message(FATAL_ERROR "no fixture documents in ${VALID_DIR} or ${INVALID_DIR}")
endif()
execute_process(
  COMMAND ${PYTHON} ${SCRIPT} --schema ${SCHEMA} --dravik ${DRAVIK}
          --valid ${EXAMPLE} ${valid} --invalid ${invalid}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_schema.py failed (${rc})")
endif()
