# SPDX-License-Identifier: MIT
# Checks the shared library LIBRARY: its SONAME is SONAME, and every symbol it exports belongs to
# the public API in namespace dravik (functions, and the type information and virtual tables of its
# classes), with nothing from internal namespaces or instantiations of standard templates.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
require_tool(NM binutils)
require_tool(READELF binutils)

execute_process(COMMAND ${READELF} -d -W ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "${LIBRARY} does not carry the SONAME ${SONAME}:\n${dynamic}")
endif()

execute_process(COMMAND ${NM} --dynamic --defined-only --demangle ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(exported 0)
set(wrong)
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; absolute symbols (type A) name version nodes, not code or data.
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.+)$" OR CMAKE_MATCH_1 STREQUAL "A")
    continue()
  endif()
  set(name "${CMAKE_MATCH_2}")
  math(EXPR exported "${exported} + 1")
  if(NOT name MATCHES "^((typeinfo|typeinfo name|vtable) for )?dravik::"
     OR name MATCHES "dravik::(detail|internal)::|\\(anonymous namespace\\)")
    list(APPEND wrong "${name}")
  endif()
endforeach()
if(exported EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports no symbol at all")
endif()
if(wrong)
  list(LENGTH wrong count)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "${LIBRARY} exports ${count} symbols outside the public API:\n  ${text}")
endif()
message(STATUS "${LIBRARY}: ${exported} symbols, all of the public API")
