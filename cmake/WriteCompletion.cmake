# Runs `PROGRAM completion SHELL_NAME` (through EMULATOR when cross-compiling) and stores what it
# writes in OUTPUT. A failing program fails the build instead of installing a broken script.
foreach(var PROGRAM SHELL_NAME OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WriteCompletion.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} completion ${SHELL_NAME}
  OUTPUT_FILE ${OUTPUT}.tmp
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "${PROGRAM} completion ${SHELL_NAME} failed (${rc}): ${err}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
