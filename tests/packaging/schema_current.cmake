# The committed schema must be exactly what the generator writes from the member table.
if(NOT EXISTS ${GENERATED})
  message(FATAL_ERROR "${GENERATED} is missing: build the target dravik_schema")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GENERATED} ${COMMITTED} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "docs/dravik-config.schema.json differs from the generated schema.\n"
                      "Refresh it with: cmake --build <build dir> --target dravik_update_schema")
endif()
