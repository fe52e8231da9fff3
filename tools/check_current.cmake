# SPDX-License-Identifier: MIT
# Fails when a committed file differs from what the generator writes from the member table.
#   cmake -DGENERATED=<file in the build tree> -DCOMMITTED=<file in the source tree> -P check_current.cmake
if(NOT EXISTS ${GENERATED})
  message(FATAL_ERROR "${GENERATED} is missing: build the project first")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GENERATED} ${COMMITTED} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from what the member table gives.\n"
                      "Refresh it with: cmake --build <build dir> --target dravik_update_generated")
endif()
